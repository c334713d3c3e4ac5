// Scripts and stored procedures.

#include <gtest/gtest.h>

#include "tests/support/temp_database.h"

namespace {

TEST(ScriptSplit, Cases) {
    struct { const char* text; std::vector<std::string> statements; } cases[] = {
        {"A; B ;C", {"A", "B", "C"}},
        {"  ;; \n -- only a comment;\n", {}},
        {"INSERT INTO T VALUES ('a;b'); SELECT \"x;y\" FROM T", {"INSERT INTO T VALUES ('a;b')", "SELECT \"x;y\" FROM T"}},
        {"A /* ; */ B; -- c;\nD", {"A /* ; */ B", "-- c;\nD"}},
        {"SET TERM ^ ;\nCREATE P AS BEGIN X; Y; END^\nSET TERM ; ^\nZ;", {"CREATE P AS BEGIN X; Y; END", "Z"}},
        {"set term !! ;\nA; B!!\n/* c */ SET   TERM ; !!C;", {"A; B", "C"}},
        {"SELECT 'it''s; fine' FROM T;", {"SELECT 'it''s; fine' FROM T"}},
    };
    for (auto& c : cases) EXPECT_EQ(db::Script::Split(c.text), c.statements) << c.text;
}

TEST(ScriptTest, ProcedureThenCalledWithNamedInputs) {
    test::TempDatabase t(test::TempDatabaseOptions::Empty());  // its own ZAKAZ table
    db::Transaction tr(t.db());
    tr.Params = {"write", "consistency"};
    db::Script s(t.db(), tr);
    s.SQL.Add("CREATE TABLE ZAKAZ (KOD BIGINT, SUMMA NUMERIC(18,2), STATUS INTEGER);");
    // Firebird lets DML use a new table only once its creation is committed, so the INSERT below
    // depends on this.
    s.SQL.Add("COMMIT;");
    s.SQL.Add("INSERT INTO ZAKAZ VALUES (5, 10.10, 1);");
    // Without another terminator the procedure body would be cut at its first inner semicolon.
    s.SQL.Add("SET TERM ^ ;");
    s.SQL.Add("CREATE PROCEDURE CLOSE_IT (KOD_ZAKAZA BIGINT, STATUS_CLOSE INTEGER, ADD_SUM NUMERIC(18,2))");
    s.SQL.Add("RETURNS (NEW_SUMMA NUMERIC(18,2), NOTE VARCHAR(40))");
    s.SQL.Add("AS");
    s.SQL.Add("BEGIN");
    s.SQL.Add("  UPDATE ZAKAZ SET STATUS = :STATUS_CLOSE, SUMMA = SUMMA + :ADD_SUM WHERE KOD = :KOD_ZAKAZA");
    s.SQL.Add("    RETURNING SUMMA INTO :NEW_SUMMA;");
    s.SQL.Add("  NOTE = 'Закрыт'; -- a comment; with a semicolon");
    s.SQL.Add("END^");
    s.SQL.Add("SET TERM ; ^");
    s.ExecuteScript();
    // ExecuteScript leaves the work after the last COMMIT open; committing here also lets tr be
    // started again below.
    tr.Commit();

    db::StoredProc p(t.db(), tr);
    p.StoredProcName = "close_it";
    tr.StartTransaction();
    // Set in a different order from the declaration, so values must be matched by name.
    p.ParamByName("STATUS_CLOSE").AsInteger(3);
    p.ParamByName("KOD_ZAKAZA").AsInt64(5);
    p.ParamByName("ADD_SUM").AsFloat(1.95);
    p.ExecProc();
    // 10.10 + 1.95 = 12.05. AsString writes a decimal comma, while the rows helper below gives a
    // point.
    EXPECT_EQ(p.FieldByName("NEW_SUMMA").AsString(), "12,05");
    EXPECT_EQ(p.ParamByName("NEW_SUMMA").AsFloat(), 12.05);
    EXPECT_EQ(p.ParamByName("NOTE").AsString(), "Закрыт");
    tr.Commit();
    EXPECT_EQ(t.rows("SELECT STATUS, SUMMA FROM ZAKAZ"), (test::Rows{{"3", "12.05"}}));
    EXPECT_THROW(p.ParamByName("NOPE"), db::Error);
}

TEST(ScriptTest, FailureStopsTheScript) {
    test::TempDatabase t{test::TempDatabaseOptions::Empty()};
    db::Transaction tr(t.db());
    db::Script s(t.db(), tr);
    s.SQL.SetText("CREATE TABLE A (X INTEGER);\nCOMMIT;\nINSERT INTO A VALUES (1);\nINSERT INTO NOPE VALUES (2);\nINSERT INTO A VALUES (3);");
    EXPECT_THROW(s.ExecuteScript(), db::Error);
    EXPECT_TRUE(tr.InTransaction());  // what ran stays uncommitted in the transaction
    tr.Rollback();
    // The script's COMMIT kept table A, but the rollback removed row 1, inserted after it; row 3
    // was never reached.
    EXPECT_EQ(t.rows("SELECT COUNT(*) FROM A"), (test::Rows{{"0"}}));
}

TEST(StoredProcTest, UnknownProcedure) {
    test::TempDatabase t{test::TempDatabaseOptions::Empty()};
    db::Transaction tr(t.db());
    db::StoredProc p(t.db(), tr);
    p.StoredProcName = "NO_SUCH_PROC";
    // Assigning the unknown name is accepted; the error comes at execution.
    EXPECT_THROW(p.ExecProc(), db::Error);
}

}  // namespace
