// Message boxes are Qt message boxes with Qt's Russian standard button
// texts; the pressed button comes back as the classic answer id. Each box
// is answered from inside its own loop, with a watchdog.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/platform/ui_qt/qt_fixture.h"

namespace {

using qttest::QtTest;
using uiqt::qs;

QString plain(QString s) { return s.remove(QLatin1Char('&')); }

struct Seen {
    bool shown = false;
    QString title, text, defaultButton;
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Answers the next message box: records what it shows, then presses the
// button with that text, or sends Esc when `press` is empty.
void answerNextBox(Seen& seen, const QString& press) {
    QTimer::singleShot(0, [&seen, press] {
        QMessageBox* box = nullptr;
        qttest::waitFor([&] { return (box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) != nullptr; });
        if (!box) return;
        seen.shown = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        if (box->defaultButton()) seen.defaultButton = plain(box->defaultButton()->text());
        QAbstractButton* target = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            seen.buttons << plain(b->text());
            if (plain(b->text()) == press) target = b;
        }
        seen.buttons.sort();
        if (target)
            target->click();
        else if (press.isEmpty())
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->done(0);
    });
}

struct DialogTest : QtTest {
    QTimer watchdog;
    void SetUp() override {
        ASSERT_TRUE(host.translated()) << "qtbase_ru.qm is not installed";
        // A box nobody answers is closed, and the test fails on what it saw.
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            if (QWidget* m = QApplication::activeModalWidget()) m->close();
        });
        watchdog.start(10000);
    }
};

TEST_F(DialogTest, StandardButtonsAreRussianAndAnswerWithTheirIds) {
    struct Case {
        unsigned flags;
        QStringList buttons;  // sorted
        QString press;
        int answer;
        QString defaultButton;
    };
    const QString ok = QStringLiteral("OK"), cancel = QStringLiteral("Отмена"), yes = QStringLiteral("Да"),
                  no = QStringLiteral("Нет"), retry = QStringLiteral("Повторить"), abort = QStringLiteral("Прервать"),
                  ignore = QStringLiteral("Пропустить");
    auto sorted = [](QStringList l) {
        l.sort();
        return l;
    };
    std::vector<Case> cases = {
        {ui::MB_OK, {ok}, ok, ui::IDOK, ok},
        {ui::MB_OKCANCEL, sorted({ok, cancel}), cancel, ui::IDCANCEL, ok},
        {ui::MB_YESNO | ui::MB_ICONQUESTION, sorted({yes, no}), no, ui::IDNO, yes},
        {ui::MB_YESNOCANCEL | ui::MB_DEFBUTTON2, sorted({yes, no, cancel}), yes, ui::IDYES, no},
        {ui::MB_YESNOCANCEL | ui::MB_DEFBUTTON3, sorted({yes, no, cancel}), QString(), ui::IDCANCEL, cancel},
        {ui::MB_RETRYCANCEL, sorted({retry, cancel}), retry, ui::IDRETRY, retry},
        {ui::MB_ABORTRETRYIGNORE, sorted({abort, retry, ignore}), ignore, ui::IDIGNORE, abort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        Seen seen;
        answerNextBox(seen, c.press);
        int id = app.MessageBox("Удалить заказ № 15 ?", "Внимание", c.flags);
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(id, c.answer);
        EXPECT_EQ(seen.buttons, c.buttons);
        EXPECT_EQ(seen.defaultButton, c.defaultButton);
        EXPECT_EQ(seen.text, QStringLiteral("Удалить заказ № 15 ?"));
        EXPECT_EQ(seen.title, QStringLiteral("Внимание"));
    }
}

TEST_F(DialogTest, ShowMessageAndTheErrorBoxUseTheApplicationTitle) {
    app.Title("Морвада");
    Seen message, error;
    answerNextBox(message, QStringLiteral("OK"));
    ui::ShowMessage("Смена закрыта");
    EXPECT_EQ(message.title, QStringLiteral("Морвада"));
    EXPECT_EQ(message.text, QStringLiteral("Смена закрыта"));

    // An exception escaping a handler run for the toolkit lands in the error box.
    answerNextBox(error, QStringLiteral("OK"));
    host.run([] { throw std::runtime_error("Нет связи с базой данных"); });
    EXPECT_EQ(error.text, QStringLiteral("Нет связи с базой данных."));
    EXPECT_EQ(error.icon, QMessageBox::Critical);
    EXPECT_EQ(error.title, QStringLiteral("Морвада"));
}

}  // namespace
