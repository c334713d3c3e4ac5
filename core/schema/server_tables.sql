/* The program's own tables beyond schema version 59: a new database gets
   them with the schema, a database of an earlier program at start-up and
   after its upgrade (no reader of the version-59 tables sees them, so no
   version number marks them).  One statement each, each one definition: a
   table, or a column added to one; a database that lacks a definition gets
   it at the next start, so a column added later stands in a statement of
   its own after the table's. */

/* The print server's own record of the jobs it has taken from ACTIONS_TURN
   and not yet finished (the job's key, what it is, and which server took
   it: the identity of its workstation, machine id and program folder, where
   its register and receipt notes are; an earlier program wrote host and
   folder there).  A job moves here in the commit that takes it and goes
   when its worker has ended, so a server started after a crash knows what
   it had left undone.  A table of its own: the queue keeps the shape its
   writers (the workstations and the Android clients) know, and the queue's
   clean-ups (a shift opened or closed, the viewer, the three-minute limit)
   cannot drop a job the server has already begun.  TRIES counts the
   restarts. */
CREATE TABLE ACTIONS_TAKEN (
  KOD          BIGINT NOT NULL,
  KOD_ACTION   INTEGER NOT NULL,
  KOD_ZAKAZ    BIGINT NOT NULL,
  KOD_PERSON   BIGINT NOT NULL,
  PRINT_SERVER VARCHAR(250) NOT NULL,
  TRIES        INTEGER DEFAULT 0 NOT NULL,
  CONSTRAINT PK_ACTIONS_TAKEN PRIMARY KEY (KOD)
);

/* The server that took the job as people know it (computer name and
   program folder), for the queue viewer, where a job left by a server that
   is gone is settled by hand. */
ALTER TABLE ACTIONS_TAKEN ADD SERVER_NAME VARCHAR(250);

/* When the server took the job (the database server's clock). */
ALTER TABLE ACTIONS_TAKEN ADD TAKEN_TIME TIMESTAMP;

/* The receipt mark of an order (core/ReceiptMark.h): a workstation's fiscal
   register has begun the order's receipt and the order's close is not yet
   committed.  Written and committed before the register is asked, removed
   by the close's own commit; a row left behind means the workstation died
   in between, and only its register's journal tells whether the receipt
   went through.  One row per order: the workstation as the program tells
   it apart (machine id and program folder) and as people know it
   (computer name and folder), who closed the order there, and when. */
CREATE TABLE RECEIPT_MARK (
  KOD_ZAKAZ        BIGINT NOT NULL,
  WORKSTATION_ID   VARCHAR(1000) NOT NULL,
  WORKSTATION_NAME VARCHAR(1000) NOT NULL,
  KOD_PERSON       BIGINT DEFAULT 0 NOT NULL,
  START_TIME       TIMESTAMP NOT NULL,
  CONSTRAINT PK_RECEIPT_MARK PRIMARY KEY (KOD_ZAKAZ)
);

/* The attachment of the program that made the mark (CURRENT_CONNECTION):
   while the database still lists it (MON$ATTACHMENTS), that workstation is
   running and may be in the middle of the receipt, so nobody settles it
   elsewhere.  Empty in a mark of an earlier program: not known to be
   running. */
ALTER TABLE RECEIPT_MARK ADD ATTACHMENT_ID BIGINT;

/* Which running program holds a workstation's identity (machine id and
   program folder, as RECEIPT_MARK and ACTIONS_TAKEN tell workstations
   apart): the attachment it took the row with.  A second program with the
   same identity (a terminal cloned from one disk image with its machine id,
   or one started again from the same folder by another session) finds the
   row naming another attachment the database still lists, and registers no
   receipt; the row of an attachment that has ended is taken over.  Taken in
   a short unit at start-up and before each receipt, so no transaction stays
   open for the program's life.  The identity in the form that fits the
   key (a digest for a long one), the name people know the holder by, and
   when it took the row. */
CREATE TABLE WORKSTATION_IDENTITY (
  WORKSTATION_ID   VARCHAR(250) NOT NULL,
  ATTACHMENT_ID    BIGINT NOT NULL,
  WORKSTATION_NAME VARCHAR(1000) NOT NULL,
  TAKEN_TIME       TIMESTAMP NOT NULL,
  CONSTRAINT PK_WORKSTATION_IDENTITY PRIMARY KEY (WORKSTATION_ID)
);

/* An order finished with automatic kitchen printing on whose tickets have
   not yet gone to the kitchen (core/KitchenDue.h).  Written by the commit
   that finishes the order, removed by the commit that marks its lines
   sent; a row left behind means the program died in between, or a
   section's printer failed, and the next program to start sends the
   order's unsent lines.  ATTACHMENT_ID is the program sending them
   (CURRENT_CONNECTION): while the database lists it, nobody else does;
   empty once a failed printing let go of the order. */
CREATE TABLE KITCHEN_DUE (
  KOD_ZAKAZ     BIGINT NOT NULL,
  ATTACHMENT_ID BIGINT,
  DUE_TIME      TIMESTAMP NOT NULL,
  CONSTRAINT PK_KITCHEN_DUE PRIMARY KEY (KOD_ZAKAZ)
);

/* Each run of the program (one connection of its data module) and its
   lease (core/WorkstationRun.h): the run's thread renews it every few
   seconds, each renewal a short transaction of its own (none is kept open
   between them), whatever its connection does (a computer without power
   leaves its attachment listed for hours; a server restart drops that of a
   program that runs on).  Each program judges another's run by its own
   boot clock watching RENEWALS, from the renewal it last saw move or from
   its own start; RENEWED, on the server's clock, only ever makes a run
   wait longer (a clock set forward or back).  The run's id is a
   random 63-bit number, never given twice (a restore included);
   the workstation as the program tells it apart and as people know it;
   the data module's attachment; when the run began.  A run removes its row
   at its end; the row of one that ended otherwise is removed by a program
   that has itself watched it stand still for longer than a stopped run
   takes. */
CREATE TABLE WORKSTATION_RUNS (
  RUN_ID           BIGINT NOT NULL,
  WORKSTATION_ID   VARCHAR(250) NOT NULL,
  WORKSTATION_NAME VARCHAR(1000) NOT NULL,
  ATTACHMENT_ID    BIGINT,
  STARTED          TIMESTAMP NOT NULL,
  RENEWED          TIMESTAMP NOT NULL,
  CONSTRAINT PK_WORKSTATION_RUNS PRIMARY KEY (RUN_ID)
);

/* The run that made the mark (WORKSTATION_RUNS): while its lease is fresh,
   or it stopped too lately for its receipt to be over, nobody settles the
   mark elsewhere.  Empty in a mark of an earlier program, judged by
   ATTACHMENT_ID as before. */
ALTER TABLE RECEIPT_MARK ADD RUN_ID BIGINT;

/* The run that holds the identity (WORKSTATION_RUNS); empty where an
   earlier program took it, judged by ATTACHMENT_ID as before. */
ALTER TABLE WORKSTATION_IDENTITY ADD RUN_ID BIGINT;

/* The run sending the owed tickets (WORKSTATION_RUNS); empty with
   ATTACHMENT_ID. */
ALTER TABLE KITCHEN_DUE ADD RUN_ID BIGINT;

/* What only the register notes of the workstation that made the mark hold
   (core/FiscalRegister.h), written there before the mark's commit: a
   computer with the same identity whose notes lack it (a clone of the
   disk image) leaves the receipt to a shift chief.  Empty in a mark of an
   earlier program, judged by its workstation alone. */
ALTER TABLE RECEIPT_MARK ADD NOTES_TOKEN VARCHAR(32);

/* How many times the run's lease was renewed: another program counts the
   run as stopped only once it has seen this unchanged for long enough by
   its own clock, which neither stops nor steps as the server's may,
   counted from when it first saw the count (its own start, for a run that
   went silent before it started). */
ALTER TABLE WORKSTATION_RUNS ADD RENEWALS BIGINT DEFAULT 0 NOT NULL;

/* The intervals the run holds to (core/WorkstationRun.h), in milliseconds:
   others judge it by the longer of theirs and these, so that an intervals
   row written later, or a program started with other ones, never counts it
   stopped sooner than it stops asking its register.  Empty in a row of an
   earlier program. */
ALTER TABLE WORKSTATION_RUNS ADD RENEW_MS BIGINT;
ALTER TABLE WORKSTATION_RUNS ADD FRESH_MS BIGINT;
ALTER TABLE WORKSTATION_RUNS ADD FENCE_MS BIGINT;
ALTER TABLE WORKSTATION_RUNS ADD RECEIPT_MS BIGINT;

/* The lease's intervals in milliseconds (core/WorkstationRun.h), one row
   or none (the program's own), so that every workstation of the database
   judges every other by the same ones.  Only tests write a row, on their
   own databases, to shorten them. */
CREATE TABLE WORKSTATION_LEASE (
  RENEW_MS   INTEGER NOT NULL,
  FRESH_MS   INTEGER NOT NULL,
  FENCE_MS   INTEGER NOT NULL,
  RECEIPT_MS INTEGER NOT NULL
);

/* The new orders' turn: one row, which a new order locks before the shift's
   row and holds to its commit, so that of the new orders of all
   workstations only one at a time queues on the shift's row; the others
   wait here, where no close waits.  Every close of an order and every new
   order holds the shift's row through its commit, and the engine hands a
   freed row to any of its waiters: without the turn a close at a busy
   moment waits behind every waiter's new order as well.  A database without
   the row (or the table) takes new orders as before, only without the
   turn.  The row is made with the table; nothing reads its value. */
CREATE TABLE NEW_ORDER_TURN (
  KOD SMALLINT NOT NULL,
  CONSTRAINT PK_NEW_ORDER_TURN PRIMARY KEY (KOD)
);
