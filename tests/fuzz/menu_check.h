#pragma once
// Menu files of the accounting programs: any bytes are either refused with
// one of the reader's messages or give a menu whose every group and dish
// came whole from the file; a sealed body always unseals to itself.
#include "accounts/MenuImport.h"
#include "core/Unit_Util.h"
#include "tests/accounts/menu_import/menu_files.h"
#include "tests/fuzz/fuzz_target.h"
#include "platform/text/codepage.h"

namespace menufuzz {

inline void Check(const accounts::menu_import::Result& r) {
    fuzz::expect(r.menu.has_value() != (r.refusal != nullptr), "a menu file both read and refused");
    if (!r.menu) return;
    fuzz::expect(!r.menu->groups.empty(), "a menu without its first group");
    for (const accounts::menu_import::Group& g : r.menu->groups)
        for (const accounts::menu_import::Dish& d : g.dishes) {
            fuzz::expect(text::utf8_to_u32(d.name).size() <= 100, "a dish name over 100 characters");
            fuzz::expect(text::utf8_to_u32(d.vihod).size() <= 20, "a yield over 20 characters");
        }
}

inline TForm_Util& Util() {
    static TForm_Util util;
    Form_Util = &util;
    return util;
}

}  // namespace menufuzz

