#pragma once
// The dish groups of the per-dish sales statistics.
// A shell for now: laid out, but no window opens it yet and its buttons do
// nothing beyond closing it; its behaviour comes with its subsystem's work.

#include <cstdint>

#include "platform/db/db.h"
#include "platform/ui/ui.h"

class TForm_StatisticB : public ui::Form {
public:
    TForm_StatisticB();

    ui::DataGrid Grid1{this, "Grid1"};
    ui::BitBtn BitBtn3{this, "BitBtn3"};
    db::Query Qg;

    // The menu whose groups Qg lists.
    std::int64_t MenuKod = 0;

private:
    void Layout();
};

extern TForm_StatisticB* Form_StatisticB;
