#pragma once
// Clicks on the Qt host shared by the tests that work the shift sheet and
// its boxes by the mouse.

#include <QAbstractButton>
#include <QMessageBox>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Unit_Main.h"
#include "tests/platform/ui_qt/qt_fixture.h"
#include "tests/platform/ui_qt/qt_script.h"

namespace qttest {

// The box on the screen: its text kept, then a click on its button.
inline void PressBoxButton(QMessageBox::StandardButton which, std::vector<std::string>& texts) {
    QMessageBox* box = shownMessageBox();
    if (!box) return;
    texts.push_back(box->text().toStdString());
    QAbstractButton* b = box->button(which);
    if (!b) return ADD_FAILURE() << "the box has no such button: " << box->text().toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
}

// Clicks the row of the shift sheet's order list that shows `text`.
inline void ClickOrderRow(uiqt::QtHost& host, const QString& text) {
    auto* view = qobject_cast<QTableView*>(host.widgetOf(Form_Main->Grid_ZakazySmeny));
    ASSERT_NE(view, nullptr);
    for (int r = 0; r < view->model()->rowCount(); ++r)
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (view->model()->index(r, c).data().toString() == text) {
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                                  view->visualRect(view->model()->index(r, c)).center());
                return;
            }
    ADD_FAILURE() << "the order list shows no " << text.toStdString();
}

}  // namespace qttest
