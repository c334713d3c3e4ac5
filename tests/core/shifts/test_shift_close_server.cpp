// The shift close of a workstation on the Firebird server: the index
// statistics are measured after it on a server attachment of their own,
// made with the program's connection, past an index another workstation
// holds.

#include "tests/core/shifts/shift_close_fixture.h"

namespace {

class ShiftCloseOnServer : public test::ShiftCloseTest {
protected:
    ShiftCloseOnServer() : ShiftCloseTest(test::TempDatabaseOptions::Server()) {}
};

TEST_F(ShiftCloseOnServer, TheStatisticsAreMeasuredOnAnAttachmentOfTheirOwnPastAnIndexAnotherWorkstationHolds) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    const std::int64_t kod = OpenShiftInList();
    for (int n = 1; n <= 4; ++n) AddOrder(kod, 3, n);
    HeldElsewhere held(database(), "SET STATISTICS INDEX ZAKAZ_KOD_SMENA");
    RecordAttachments();
    const core::schema::AsideRefresh refresh = CloseAndWaitForTheRefresh(kod);
    ASSERT_EQ(refresh.failed.size(), 1u);
    EXPECT_EQ(refresh.failed[0].rfind("ZAKAZ_KOD_SMENA: ", 0), 0u) << refresh.failed[0];
    EXPECT_EQ(Statistics(), (test::Rows{{"PK_SMENA", "measured"},
                                        {"PK_ZAKAZ", "measured"},
                                        {"ZAKAZ_KOD_SMENA", "not measured"},
                                        {"ZAKAZ_KOD_SMENA_CLOSE", "measured"}}));
    EXPECT_EQ(AttachmentsBesidesTheProgram(), 1);
}

}  // namespace
