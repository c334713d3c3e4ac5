/*
 * Starts the program at its sheets with the LS table emptied and the 'use_nac' and 'TableInfoLS'
 * parameters removed, then offers helpers that insert accounts, orders and lines directly by SQL.
 * Rows that a test wants in the list are inserted before ShowSheet, which activates the main form
 * and runs the sheet's show handler. The keys that the helpers return tie the rows together, from
 * account to order to line.
 */
#pragma once
// The accounts sheet shown to the administrator, with helpers to lay out
// accounts, their orders and order lines.

#include <cstdint>
#include <string>

#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "tests/support/program_test.h"

namespace test {

class AccountsTest : public ProgramTest {
protected:
    AccountsTest() : ProgramTest(Start::Sheets) {
        exec("DELETE FROM LS");
        exec("DELETE FROM MY_PARAM WHERE NAME_PARAM IN ('use_nac', 'TableInfoLS')");
    }
    void ShowSheet() {
        TForm_Main& m = *Form_Main;
        if (!m.Showing()) m.Show();
        m.userActivate();
        m.ShowSheets(m.SheetsOfStatus(0), m.Sheet_LS);
        m.Sheet_LSShow(m);
    }
    // Doubles an apostrophe inside the literal: O'Brien becomes 'O''Brien'.
    static std::string Quoted(const std::string& s) {
        std::string out = "'";
        for (char c : s) out += c == '\'' ? std::string("''") : std::string(1, c);
        return out + "'";
    }
    std::int64_t AddAccount(const std::string& fio, const std::string& extra = "") {
        exec("INSERT INTO LS (KOD, FIO, PASPORT, SUMMA, PERCENT, TIP, TIP_SKIDKI, DATE_REG, DOP) VALUES "
             "(GEN_ID(MY_GEN, 1), " + Quoted(fio) + ", " + Quoted(extra) + ", 150.5, 5, 1, 2, '2024-03-01', 'заметка')");
        // Reads the new key back as the largest KOD, which relies on the generator handing out
        // growing keys.
        return std::stoll(one("SELECT MAX(KOD) FROM LS"));
    }
    std::int64_t AddAccountOrder(std::int64_t account, std::int64_t shift, int status) {
        // AddOrder is not given the account, so a second statement links the order to it.
        const std::int64_t z = AddOrder(shift, status, 1);
        exec("UPDATE ZAKAZ SET KOD_LS = " + std::to_string(account) + " WHERE KOD = " + std::to_string(z));
        return z;
    }
    // A line at `cena` with a discount of `percent`.
    void AddLine(std::int64_t order, const std::string& name, int cena, int percent, int kolvo) {
        exec("INSERT INTO ZAKAZ_STR (KOD, KOD_ZAKAZ, NAME_BLUDO, CENA, PERCENT, ENABLE_PERCENT, KOLVO) VALUES "
             "(GEN_ID(MY_GEN, 1), " + std::to_string(order) + ", " + Quoted(name) + ", " + std::to_string(cena) +
             ", " + std::to_string(percent) + ", 1, " + std::to_string(kolvo) + ")");
    }
    void Locate(std::int64_t kod) {
        Form_Base->QLS.Locate("KOD", db::Value(static_cast<long long>(kod)));
    }
};

}  // namespace test
