// Two programs running with one workstation identity on the Firebird
// server: a terminal cloned from a disk image that kept its machine id (the
// same id, computer name and program folder), or two without a readable
// machine id and named alike. The first runs; the second is told at its
// start, closes no receipt (its journal empty, the order as it was, no mark)
// and says why; once the first has ended, the second closes the order with
// its one receipt. OS processes of the program.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/WorkstationIdentity.h"
#include "platform/shell/lsan_suppressions.h"
#include "tests/orders/workstations/receipt_mark_world.h"
#include "tests/support/firebird_env.h"

namespace {

namespace fs = std::filesystem;
using namespace marktest;

struct Twins {
    std::string name;
    const char* second;  // what the second program does: "close" an open order, "settle" a deferred one
    bool machineId;      // both read one machine id; else neither can read one
};

void PrintTo(const Twins& t, std::ostream* os) { *os << t.name; }

class TwoProgramsWithOneIdentity : public ::testing::TestWithParam<Twins> {};

TEST_P(TwoProgramsWithOneIdentity, TheSecondClosesNoReceiptUntilTheFirstHasEnded) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    const Twins& p = GetParam();
    const bool settle = std::string(p.second) == "settle";
    World w(settle);
    ASSERT_FALSE(w.root.empty());
    const test::Rows before = w.State();
    // One folder path and one computer name; each its own register journal.
    const std::string home = w.root + "/image/vorlanto/";
    std::vector<std::pair<std::string, std::string>> machine = Machine(w.root, "aaaa", "kassa");
    if (!p.machineId) {
        WriteFile(w.root + "/no-machine-id", "");
        machine[0].second = w.root + "/no-machine-id";
    }
    auto options = [&](const std::string& journal, std::vector<std::pair<std::string, std::string>> more) {
        load::StartOptions o{home, machine};
        o.env.emplace_back("VORLANTO_FISCAL_JOURNAL", journal);
        o.env.insert(o.env.end(), more.begin(), more.end());
        return o;
    };
    const std::string journal1 = w.root + "/journal-1.txt", journal2 = w.root + "/journal-2.txt";

    load::Process first = w.Task("hold", 0, w.waiter, 0, options(journal1, {{"VORLANTO_WS_GO", w.root + "/end-first"}}));
    ASSERT_TRUE(Eventually([&] { return Saw(first, "running"); })) << first.out;
    load::Process second =
        w.Task(p.second, 1, w.cashier, 0, options(journal2, {{"VORLANTO_WS_AGAIN", w.root + "/again"}}));
    ASSERT_TRUE(Eventually([&] { return Saw(second, "waiting"); })) << second.out;

    // Told at its start, and its receipt refused: nothing of the order changed.
    const std::string holder = "kassa " + home;
    // The settlement asks first, and its list is empty once it has settled.
    const std::string asked = "Вы уверены что хотите закрыть отложенный платёж лицевого счёта \"Иванов\" на сумму 190,00 ?";
    std::vector<std::string> told{
        "С этой базой данных уже работает другая программа с тем же идентификатором рабочего места: «" + holder +
        "». Пока она работает, чеки на этом рабочем месте не пробиваются. Если она запущена на этом компьютере, "
        "закройте её. Если нет, проверьте, не работает ли программа на другом компьютере с тем же идентификатором "
        "машины (/etc/machine-id), сделанном с того же образа диска. Только если такой компьютер есть, дайте этому "
        "компьютеру свой идентификатор машины (удалите файл /etc/machine-id и выполните systemd-machine-id-setup) "
        "или запустите программу из другой папки. Если его нет (этот компьютер только что выключили или он потерял "
        "сеть), идентификатор не меняйте: иначе незавершённый чек этого рабочего места станет чужим; не позже чем "
        "через минуту чеки здесь снова будут пробиваться."};
    if (settle) told.push_back(asked);
    told.push_back("Чек не пробит: с этой базой данных работает другая программа с идентификатором этого рабочего места "
                   "(«" + holder + "»). Если та программа запущена на этом компьютере, закройте её; если она работает "
                   "на другом компьютере с тем же идентификатором машины (/etc/machine-id), дайте одному из них свой "
                   "идентификатор. Затем повторите.");
    EXPECT_EQ(load::Read(second.out).messages, told);
    EXPECT_EQ(test::ClosedReceipts(journal2), 0);
    EXPECT_EQ(w.State(), before);
    EXPECT_EQ(w.Marks(), 0);
    EXPECT_EQ(w.db.rows("SELECT COUNT(*) FROM MY_LOG WHERE TEXT = '" + std::string(core::fiscal::kNoMachineIdText) + "'"),
              (test::Rows{{p.machineId ? "0" : "2"}}));

    // The first ends; the second's next receipt takes the identity over.
    WriteFile(w.root + "/end-first", "go\n");
    ASSERT_EQ(load::Wait(first), 0) << first.out;
    WriteFile(w.root + "/again", "go\n");
    ASSERT_EQ(load::Wait(second), 0) << second.out;
    if (settle) told.insert(told.end(), {asked, "Нет отложенных платежей !!!"});
    EXPECT_EQ(load::Read(second.out).messages, told);
    EXPECT_EQ(w.db.rows("SELECT STATUS FROM ZAKAZ WHERE KOD = " + w.order), (test::Rows{{settle ? "4" : "3"}}));
    EXPECT_EQ(w.Marks(), 0);
    EXPECT_EQ(test::ClosedReceipts(journal1), 0);
    EXPECT_EQ(test::ClosedReceipts(journal2), 1);
    EXPECT_EQ(Join(load::Read(first.out).messages), "");
}

INSTANTIATE_TEST_SUITE_P(Twins, TwoProgramsWithOneIdentity,
                         ::testing::Values(Twins{"ClonedWithItsMachineIdClosing", "close", true},
                                           Twins{"ClonedWithItsMachineIdSettling", "settle", true},
                                           Twins{"NoMachineIdNamedAlikeClosing", "close", false}),
                         [](const ::testing::TestParamInfo<Twins>& i) { return i.param.name; });

}  // namespace

VORLANTO_LSAN_SUPPRESSIONS()

int main(int argc, char** argv) { return load::TestMain(argc, argv); }
