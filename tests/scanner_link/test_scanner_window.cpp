// The scanner window, the code router, the interface choice and the card
// double scan, in the program started headless with the fake driver control.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/Globals.h"
#include "core/Unit_Main.h"
#include "core/Unit_Person.h"
#include "core/Unit_Util.h"
#include "core/Unit_Vhod.h"
#include "orders/Unit_ShtrihKod.h"
#include "orders/Unit_SKod.h"
#include "orders/Unit_Prg.h"
#include "orders/Unit_Zakaz.h"
#include "platform/automation/pump.h"
#include "platform/registry/registry.h"
#include "scanner_link/Unit_ComOrKey.h"
#include "scanner_link/Unit_Scan.h"
#include "scanner_link/fmuLgDev.h"
#include "scanner_link/fmuMain.h"
#include <functional>
#include "tests/support/program_test.h"
#include "tests/scanner_link/fake_rekonvel.h"

namespace {

using test::FakeRekonvel;

// The fake is there before the program starts.
struct FakeDriverFirst {
    FakeDriverFirst() { test::RegisterFakeRekonvel(); }
    ~FakeDriverFirst() { test::UnregisterFakeRekonvel(); }
};

struct ScannerTest : FakeDriverFirst, test::ProgramTest {
    FakeRekonvel& fake() { return *FakeRekonvel::last; }
    // A scan as the serial reader delivers it: the event on the main
    // thread, then the scanner window's next timer tick forwards it.
    void Scan(const std::string& code) {
        fake().ScanFromDevice({0, code, "", "", ""});
        fake().WaitDevice();
        automation::process_messages();
        host().advance(1000);
    }
    static std::string Unwrapped(std::string s) {
        std::replace(s.begin(), s.end(), '\r', ' ');
        return s;
    }
};

TEST_F(ScannerTest, AnEventFromTheDeviceThreadIsAcknowledgedAndForwardedByTheNextRefresh) {
    ASSERT_NE(fmMain->Scaner(), nullptr);
    EXPECT_TRUE(fmMain->Timer.Enabled());
    std::vector<std::string> routed;
    Form_Main->EditScanCode.OnChange = [&](ui::Object& s) {
        if (!Form_Main->EditScanCode.Text().empty()) routed.push_back(Form_Main->EditScanCode.Text());
        Form_Main->EditScanCodeChange(s);
    };
    fake().ScanFromDevice({0, "4600001", "", "", ""});
    fake().WaitDevice();
    automation::process_messages();
    // Acknowledged and removed at once; the refresh inside the event does not forward it.
    EXPECT_EQ(fake().portData, std::vector<std::string>{"\r\n"});
    EXPECT_EQ(fake().deleted, std::vector<int>{1});
    EXPECT_EQ(fmMain->Answer.Text(), "4600001");
    EXPECT_EQ(fmMain->edtEventNumber.Text(), "1");
    EXPECT_TRUE(routed.empty());
    host().advance(1000);
    EXPECT_EQ(routed, std::vector<std::string>{"4600001"});
    EXPECT_EQ(Form_Main->EditScanCode.Text(), "");
    // Routed once only.
    host().advance(3000);
    EXPECT_EQ(routed.size(), 1u);
}

TEST_F(ScannerTest, AnEventTheDriverNoLongerKnowsIsShownByTheErrorDisplay) {
    fmMain->ScanerDataEvent(*fmMain->Scaner(), 77);
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{"Неверный номер события."});
    EXPECT_TRUE(fake().deleted.empty());
}

TEST_F(ScannerTest, TheWindowShowsTheDriversState) {
    fake().model = 6;
    fmMain->UpdateAll();
    EXPECT_EQ(fmMain->edtPortNumber.Text(), "USB");
    EXPECT_EQ(fmMain->edtDeviceName.Text(), "№01 Сканер");
    fake().model = 0;
    fake().port = 3;
    fmMain->UpdateAll();
    EXPECT_EQ(fmMain->edtPortNumber.Text(), "COM 3");
    EXPECT_EQ(fmMain->edtResultCode.Text(), "0");
    EXPECT_EQ(fmMain->edtResultCode.Text(), "0");
}

TEST_F(ScannerTest, ABusyPortIsShownByTheErrorDisplayAndTheWindowRefreshed) {
    fake().portBusy = true;
    fmMain->Show();
    host().click(fmMain->chkDeviceEnabled);
    EXPECT_FALSE(fmMain->chkDeviceEnabled.Checked()) << "the refresh shows the driver's state";
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{"Порт недоступен."});
}

TEST_F(ScannerTest, AStaffCardAtTheLoginWindowLogsInAndAnUnknownCardIsRefused) {
    AddUser({"Кассир", "kassir", 2, "1", 0, "4444"});
    host().expectModal<TForm_Vhod>([&](TForm_Vhod& f) {
        Scan("9999");
        EXPECT_EQ(f.ModalResult(), ui::mrNone);
        Scan("4444");
        EXPECT_EQ(f.ModalResult(), ui::mrOk);
    });
    Form_Main->Btn_Vhod.Click();
    // (What follows the login itself is not the scanner's business.)
    const std::vector<std::string> boxes = TakeMessages();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front(), "Нет такого пользователя ! Попробуйте ещё раз");
    EXPECT_EQ(CurrentUserFio, "Кассир");
}

TEST_F(ScannerTest, APortReaderScansACardTwiceForTheStaffEditor) {
    AddUser({"Владелец", "owner", 3, "1", 0, "4444"});
    host().expectModal<TForm_Person>([&](TForm_Person& p) {
        host().expectModal<TForm_Scan>([&](TForm_Scan& s) {
            EXPECT_FALSE(s.Edit3.Enabled());
            EXPECT_EQ(Unwrapped(s.Label1.Caption()),
                      "Произведите чтение с карточки при помощи сканера или считывателя либо нажмите кнопку "
                      "\"Cancel\"");
            Scan("4444");
            EXPECT_EQ(Unwrapped(s.Label1.Caption()),
                      "Пользователь c таким кодом карточки уже есть в системе. Это \"Владелец\". Попробуйте ещё раз!!!");
            EXPECT_EQ(s.Label1.Color(), ui::clRed);
            EXPECT_EQ(s.Edit1.Text(), "");
            host().advance(1500);
            EXPECT_EQ(s.Label1.Color(), ui::clBtnFace);
            Scan("5555");
            EXPECT_EQ(s.Edit1.Text(), "5555");
            EXPECT_EQ(s.Label1.Color(), ui::clLime);
            EXPECT_EQ(Unwrapped(s.Label1.Caption()),
                      "Код считан, для проверки правильности чтения кода, ещё раз считайте код с карточки !");
            Scan("5556");
            EXPECT_EQ(Unwrapped(s.Label1.Caption()),
                      "Значения считаные в первый и второй раз не совпали, повторите операцию снова !!!");
            EXPECT_EQ(s.Edit1.Text() + s.Edit2.Text(), "");
            EXPECT_EQ(s.ModalResult(), ui::mrNone);
            Scan("5555");
            Scan("5555");
            EXPECT_EQ(s.ModalResult(), ui::mrOk);
        });
        host().click(p.BtnScanCode);
        EXPECT_EQ(p.L_ScanCode.Caption(), "Есть сканированый код");
        EXPECT_EQ(p.ScanCode, Form_Util->EncodeFixed("5555"));
        p.ModalResult(ui::mrCancel);
    });
    Form_Main->Btn_NewUser.Click();
}

TEST_F(ScannerTest, ACodeNoCardCanHoldIsRefusedWithItsReason) {
    struct Case {
        std::string code;
        const char* signal;
    };
    const Case cases[] = {
        {std::string(99, '4'), "Код карточки слишком длинный !"},
        {std::string(70000, '4'), "Код карточки слишком длинный !"},
        {"44\u4E2D", "Код карточки содержит недопустимые символы !"},
    };
    host().expectModal<TForm_Person>([&](TForm_Person& p) {
        host().expectModal<TForm_Scan>([&](TForm_Scan& s) {
            for (const Case& c : cases) {
                SCOPED_TRACE(c.signal + std::to_string(c.code.size()));
                Scan(c.code);
                Scan(c.code);
                EXPECT_EQ(Unwrapped(s.Label1.Caption()), c.signal);
                EXPECT_EQ(s.Label1.Color(), ui::clRed);
                EXPECT_EQ(s.Edit1.Text() + s.Edit2.Text(), "");
                EXPECT_EQ(s.ModalResult(), ui::mrNone);
                host().advance(1500);
            }
            s.ModalResult(ui::mrCancel);
        });
        host().click(p.BtnScanCode);
        EXPECT_EQ(p.ScanCode, "");
        p.ModalResult(ui::mrCancel);
    });
    Form_Main->Btn_NewUser.Click();
    EXPECT_EQ(Messages(), std::vector<std::string>{});
}

TEST_F(ScannerTest, AWedgeReadEndsHalfASecondAfterItsLastCharacter) {
    Form_ComOrKey->RG_Interface.ItemIndex(1);
    const auto typeSlowly = [&](TForm_Scan& s, const std::string& code, int gap) {
        for (char c : code) {
            s.Edit3.Text(s.Edit3.Text() + c);
            host().advance(gap);
        }
    };
    host().expectModal<TForm_Person>([&](TForm_Person& p) {
        host().expectModal<TForm_Scan>([&](TForm_Scan& s) {
            EXPECT_TRUE(s.Edit3.Enabled());
            // A pause longer than the wait splits one card into two reads.
            typeSlowly(s, "12", 100);
            host().advance(500);
            EXPECT_EQ(s.Edit1.Text(), "12");
            typeSlowly(s, "34", 100);
            host().advance(500);
            EXPECT_EQ(s.Edit1.Text() + s.Edit2.Text(), "") << "12 and 34 do not match";
            typeSlowly(s, "1234", 100);
            host().advance(400);
            EXPECT_EQ(s.Edit1.Text(), "1234");
            typeSlowly(s, "1234", 100);
            host().advance(400);
            EXPECT_EQ(s.ModalResult(), ui::mrOk);
        });
        host().click(p.BtnScanCode);
        EXPECT_EQ(p.ScanCode, Form_Util->EncodeFixed("1234"));
        p.ModalResult(ui::mrCancel);
    });
    Form_Main->Btn_NewUser.Click();
}

TEST_F(ScannerTest, TheRouterFeedsTheOrderAndDishWindows) {
    std::vector<std::string> byCode, byShortCode, byBarcode;
    Form_Zakaz->Btn_Kod.OnClick = [&](ui::Object&) { byCode.push_back(Form_Zakaz->E_Klava.Text()); };
    Form_SKod->BitBtn12.OnClick = [&](ui::Object&) { byShortCode.push_back(Form_SKod->Edit1.Text()); };
    Form_ShtrihKod->BitBtn1.OnClick = [&](ui::Object&) { byBarcode.push_back(Form_ShtrihKod->Edit1.Text()); };
    const auto route = [](const std::string& code) {
        ManualScanEntry = true;
        Form_Main->EditScanCode.Text(code);
    };
    host().expectModal<TForm_Zakaz>([&](TForm_Zakaz& z) {
        z.Btn_Add.Enabled(true);
        route("123");
        route("12A");
        z.Btn_Add.Enabled(false);
        route("456");
        // The code button's own state counts too: a keypad switched off takes no code.
        z.Btn_Add.Enabled(true);
        z.Panel2.Enabled(false);
        route("789");
        z.Panel2.Enabled(true);
        z.ModalResult(ui::mrCancel);
    });
    Form_Zakaz->ShowModal();
    EXPECT_EQ(byCode, std::vector<std::string>{"123"});

    host().expectModal<TForm_ShtrihKod>([&](TForm_ShtrihKod& b) {
        route("4607001234567");
        b.BitBtn1.Enabled(false);
        route("4607001234574");
        b.BitBtn1.Enabled(true);
        b.ModalResult(ui::mrCancel);
    });
    Form_ShtrihKod->ShowModal();
    EXPECT_EQ(byBarcode, std::vector<std::string>{"4607001234567"});
    EXPECT_TRUE(byShortCode.empty());
}

TEST_F(ScannerTest, TheInterfaceChoiceIsStoredOnceAndSwitchesTheDevice) {
    const auto mark = LogMark();
    const auto choose = [&](int item) {
        host().expectModal<TForm_ComOrKey>([&](TForm_ComOrKey& f) {
            f.RG_Interface.ItemIndex(item);
            host().click(f.BtnOk);
        });
        Form_ComOrKey->ShowModal();
    };
    // As the window's timer shows the device switched on.
    fake().enabled = true;
    fmMain->UpdateAll();
    choose(1);
    EXPECT_FALSE(fake().enabled);
    EXPECT_EQ(t.rows("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM = 'keyScaner'"), (test::Rows{{"1"}}));
    fake().enabled = true;
    fmMain->UpdateAll();
    choose(1);   // the same again: nothing written, the device still switched off
    EXPECT_FALSE(fake().enabled);
    host().expectModal<TfmMain>([](TfmMain& m) { m.btnClose.Click(); });
    choose(0);
    EXPECT_EQ(t.rows("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM = 'keyScaner'"), (test::Rows{{"0"}}));
    EXPECT_EQ(LogSince(mark), (test::Rows{{"Настройки", "Установлен интерфейс сканера: Разрыв клавиатуры"},
                                          {"Настройки", "Установлен интерфейс сканера: COM порт (RS-232)"}}));
}

TEST_F(ScannerTest, TheTrackStaysWithinOneToThreeAndIsStoredEveryTime) {
    const auto mark = LogMark();
    fmMain->Edit4.Text("3");
    fmMain->SpinButton4.OnUpClick(fmMain->SpinButton4);
    EXPECT_EQ(fmMain->Edit4.Text(), "3");
    fmMain->SpinButton4.OnDownClick(fmMain->SpinButton4);
    EXPECT_EQ(fmMain->Edit4.Text(), "2");
    EXPECT_TRUE(fmMain->SpinButton4.Enabled());
    EXPECT_EQ(LogSince(mark), (test::Rows{{"Настройка оборудования", "Смена дорожки магнитной карточки на 3"},
                                          {"Настройка оборудования", "Смена дорожки магнитной карточки на 2"}}));
    EXPECT_EQ(t.rows("SELECT INTEGER_PARAM FROM MY_PARAM WHERE NAME_PARAM = 'N_TRACK'"), (test::Rows{{"2"}}));
}

TEST_F(ScannerTest, TheDeviceTestWindowShowsEveryFailureInItsResultFields) {
    fake().port = 4;
    fake().model = 6;
    fmMain->Show();
    host().expectModal<TfmDevices>([&](TfmDevices& d) {
        EXPECT_EQ(d.edtPortNumber.Text(), "4");
        EXPECT_EQ(d.cboPortNumber.ItemIndex(), 3);
        // A USB card reader is none of the listed models.
        EXPECT_EQ(d.edtModelID.Text(), "6");
        EXPECT_EQ(d.cboModelID.ItemIndex(), -1);
        EXPECT_EQ(d.cboModelID.Items().Count(), 3);

        struct Case {
            const char* name;
            std::function<void()> act;
            const char* description;
        };
        const std::vector<Case> cases{
            {"port 33", [&] { d.edtPortNumber.Text("33"); host().pressKey(d.edtPortNumber, ui::vk::Return); },
             "Недопустимое значение"},
            {"speed abc",
             [&] {
                 host().click(d.edtBaudRate);
                 d.edtBaudRate.Text("abc");
                 host().pressKey(d.edtBaudRate, ui::vk::Return);
             },
             "\"abc\" не является целым числом"},
            {"device 5", [&] { d.cbDeviceNumber.userSelect(4); }, "Логическое устройство не найдено"},
            {"last device", [&] { host().click(d.btnDelete); }, "Невозможно удалить устройство"},
        };
        for (const Case& c : cases) {
            c.act();
            EXPECT_EQ(d.edtResultDescription.Text(), c.description) << c.name;
            if (&c == &cases.front()) {
                EXPECT_EQ(d.edtPortNumber.Text(), "4") << "the unchanged port";
            }
        }
        EXPECT_EQ(d.edtResultCode.Text(), "-8") << "the driver's code beside the message";
        // After the failed call the driver refuses every checked read until a call succeeds.
        EXPECT_EQ(d.edtPortNumber.Text(), "Невозможно удалить устройство");
        host().click(d.btnAdd);
        d.cboParity.userSelect(3);
        EXPECT_EQ(fake().params[14], 3) << "mark parity";
        EXPECT_EQ(d.cboParity.ItemIndex(), 3);
        host().click(d.btnClose);
    });
    host().click(fmMain->btnDevices);
    EXPECT_TRUE(fmMain->Timer.Enabled());
    EXPECT_EQ(ScanForwardMode, 0) << "scans are still forwarded";
    EXPECT_TRUE(TakeMessages().empty());
}

// The program started headless in a folder of its own, with or without a
// driver library there.
struct Started {
    explicit Started(const char* library = nullptr) {
        home.WriteNetFile(t.path());
        if (library) std::filesystem::create_symlink(library, home.File(kDriverLibraryName));
        p.Start();
    }
    test::TempDatabase t;
    test::ProgramHome home;
    test::HeadlessProgram p;
};

// Without the driver's class the program registers the library in its folder and tries once more.
TEST(ScannerStartup, TheDriverLibraryIsRegisteredWhenTheControlCannotBeCreated) {
    Started s(FAKE_LOMVEX_PATH);
    test::HeadlessProgram& p = s.p;
    ASSERT_NE(fmMain->Scaner(), nullptr);
    EXPECT_TRUE(fmMain->Timer.Enabled());
    EXPECT_TRUE(registry::current_user().exists(
        "Software\\Classes\\CLSID\\{691870D7-592F-11D3-B029-0000E8DBEDCE}\\InprocServer32"));
    EXPECT_TRUE(p.MessageTexts().empty());
}

TEST(ScannerStartup, TheProgramStartsWithoutTheDriver) {
    Started s;
    test::HeadlessProgram& p = s.p;
    EXPECT_TRUE(DataReady);
    EXPECT_EQ(fmMain->Scaner(), nullptr);
    EXPECT_FALSE(fmMain->Timer.Enabled());
    EXPECT_FALSE(fmMain->edtResultDescription.Text().empty());
    EXPECT_TRUE(p.MessageTexts().empty());
    // The window's controls do nothing without the driver.
    fmMain->chkDeviceEnabled.Checked(true);
    fmMain->UpdateAll();
}

}  // namespace

#ifdef LOMVEX_PATH
TEST(ScannerStartup, TheDriverLibraryServesTheWrapper) {
    Started run(LOMVEX_PATH);
    ASSERT_NE(fmMain->Scaner(), nullptr);
    TScanerX& scaner = *fmMain->Scaner();
    EXPECT_EQ(scaner.GetVersion(), "5.4.3.69");
    EXPECT_GE(scaner.GetDeviceCount(), 1);
    EXPECT_EQ(fmMain->edtResultCode.Text(), "0");
    try {
        scaner.SetPortNumber(33);
        ADD_FAILURE() << "port 33 accepted";
    } catch (const automation::Error& e) {
        EXPECT_STREQ(e.what(), "Недопустимое значение");
    }
    while (scaner.GetDeviceCount() > 1) scaner.DeleteDevice();
    try {
        scaner.DeleteDevice();
        ADD_FAILURE() << "the last device deleted";
    } catch (const EScanerX& e) {
        EXPECT_STREQ(e.what(), "Невозможно удалить устройство");
    }
    EXPECT_THROW(scaner.GetScanData(), EScanerX);
    EXPECT_TRUE(run.p.MessageTexts().empty());
}

// The hidden about button names the program's and the library's file versions.
TEST(ScannerStartup, TheAboutButtonShowsBothFileVersions) {
    Started run(LOMVEX_PATH);
    ASSERT_NE(fmMain->Scaner(), nullptr);
    fmMain->btnAbout.Click();
    const auto& box = run.p.host.lastMessageBox();
    EXPECT_EQ(box.text, "Версия теста: " + std::string(kProgramFileVersion) + "\nВерсия драйвера: 5.4.3.69");
    EXPECT_EQ(box.caption, "Сканер штрих-кода");
    EXPECT_EQ(std::string(kProgramFileVersion).find("Vorlanto"), std::string::npos);
}
#endif
