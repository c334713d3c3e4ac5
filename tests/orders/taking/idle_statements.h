#pragma once
// An idle workstation after a routine action (a new order from the shift
// sheet, as the window makes it) and an administrator's DROP INDEX of an
// index its statements read: the drop is done once the life of the kept
// statements has ended (a short life set on the program's attachment, which
// only tests change), however long the workstation stays idle. The
// administrator works on an attachment of its own on a thread (the embedded
// engine serves one process) or, on the server, as a process of its own
// (isql), its transaction waiting for locks 5 s at most, so that a drop the
// workstation holds up fails instead of waiting for ever.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/Unit_NewZakaz.h"
#include "orders/Unit_Zakaz.h"
#include "tests/orders/taking/order_fixture.h"
#include "tests/support/index_drop.h"

namespace idle {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::seconds kLife{2};
constexpr int kLockTimeoutSeconds = 5;

class IdleWorkstation : public test::OrderTest {
public:
    explicit IdleWorkstation(test::TempDatabaseOptions options = {}) : OrderTest(std::move(options)) {
        Form_Base->MyDB.KeptStatementLife = kLife;
    }

    // A new order as the sheet's button makes it, its window closed at once;
    // when the action was over.
    Clock::time_point NewOrder(const std::string& table) {
        host().expectModal<TForm_NewZakaz>([table](TForm_NewZakaz& d) {
            d.CB_Names.Text(table);
            d.BitBtn1.Click();
        });
        host().expectModal<TForm_Zakaz>([](TForm_Zakaz& z) { z.ModalResult(ui::mrOk); });
        Form_Main->Btn_NewZak.Click();
        EXPECT_EQ(one("SELECT COUNT(*) FROM ZAKAZ WHERE INFO_ZAKAZ = '" + table + "'"), "1");
        return Clock::now();
    }

    // The drop, sent once the host's clock is past the life, is done within the life
    // and a second of the action's end, and the workstation goes on reading
    // the shifts without the index.
    void ExpectDropDoneWithinTheLife(const std::function<std::string()>& dropIndex) {
        const Clock::time_point actionEnded = NewOrder("Стол 1");
        host().advance(static_cast<std::int64_t>(std::chrono::milliseconds(kLife).count()) + 100);
        test::IndexDrop drop(dropIndex);
        drop.IdleUntilDone(host(), std::chrono::seconds(kLockTimeoutSeconds + 5));
        EXPECT_EQ(drop.Said(), "");
        EXPECT_LE(drop.At() - actionEnded, kLife + std::chrono::seconds(1))
            << std::chrono::duration_cast<std::chrono::milliseconds>(drop.At() - actionEnded).count() << " ms";
        EXPECT_EQ(one("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'SMENA_STATUS'"), "0");
        NewOrder("Стол 2");
    }

    std::string DropOnAnAttachment() { return test::IndexDrop::OnAnAttachment(t, "SMENA_STATUS", kLockTimeoutSeconds); }
};

}  // namespace idle
