/* Lookup indices: every column by which the program or a procedure finds
   rows of a table that grows with the restaurant's work (orders, lines,
   menus, accounts).  Without them each of these lookups reads the whole
   table, and an order line costs more with every order ever taken.
   A new database gets them with the schema; a database of an earlier
   program gets them at start-up (they change nothing that a reader of the
   tables sees, so no version number marks them).
   One statement a line: "CREATE INDEX name ON table (columns);". */

/* The lines of an order: the order window, the line writer, the closing
   and total procedures.  With the key second it also gives the lines in
   the order they were written (ORDER BY KOD), where an index of the order
   alone would have the engine walk the key index of every line. */
CREATE INDEX ZAKAZ_STR_KOD_ZAKAZ ON ZAKAZ_STR (KOD_ZAKAZ, KOD);

/* The orders of a shift, and the shift totals (UPDATE_ACTIVE_SMENA). */
CREATE INDEX ZAKAZ_KOD_SMENA ON ZAKAZ (KOD_SMENA);
CREATE INDEX ZAKAZ_KOD_SMENA_CLOSE ON ZAKAZ (KOD_SMENA_CLOSE);

/* The open shift (STATUS below 3), which the orders, the shift sheet and
   the shift close read: one row among a row a day. */
CREATE INDEX SMENA_STATUS ON SMENA (STATUS);

/* The reports over a period: the shifts opened in it, orders by their
   opening or closing date, and the sales of one dish by its costing-program
   code; with the order second, the lines of one dish in one order, so that
   a dish's sales over a period read the period's orders and no other. */
CREATE INDEX SMENA_DATE_OPEN ON SMENA (DATE_OPEN);
CREATE INDEX ZAKAZ_DATE_OPEN ON ZAKAZ (DATE_OPEN);
CREATE INDEX ZAKAZ_DATE_CLOSE ON ZAKAZ (DATE_CLOSE);
CREATE INDEX ZAKAZ_STR_BLUDO_ZAKAZ ON ZAKAZ_STR (KOD_BLUDO_MEROV, KOD_ZAKAZ);

/* The orders of a personal account (UPDATE_LS on every closing with an
   account, the account sheets) and the account of a card. */
CREATE INDEX ZAKAZ_KOD_LS ON ZAKAZ (KOD_LS);
CREATE INDEX LS_SCANCODE ON LS (SCANCODE);

/* A menu list's groups and dishes, a group's dishes, a dish by its code
   (in the order of the dishes' keys). */
CREATE INDEX MENU_GROUP_KOD_SPISOK_MENU ON MENU_GROUP (KOD_SPISOK_MENU);
CREATE INDEX MENU_STR_KOD_MENU ON MENU_STR (KOD_MENU);
CREATE INDEX MENU_STR_KOD_MENU_GROUP ON MENU_STR (KOD_MENU_GROUP);
CREATE INDEX MENU_STR_KOD_BLUDO_MEROV ON MENU_STR (KOD_BLUDO_MEROV_PROGRAM, KOD);

/* The receipt marks the previous version kept among the settings (named
   'ReceiptStarted', the order's key in FLOAT_PARAM): every write of an order
   looks for one of its order, so they are found by name and order, not by
   reading every setting.  A workstation of that version may still be
   writing them, so the lookup cannot be left out. */
CREATE INDEX MY_PARAM_NAME_FLOAT ON MY_PARAM (NAME_PARAM, FLOAT_PARAM);
