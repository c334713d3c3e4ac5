#pragma once
// What every decoded picture must be: within the budget, its pixels all there.

#include "platform/picture/picture.h"
#include "tests/fuzz/fuzz_target.h"

namespace fuzz {

template <class Decode>
void check_picture(Decode decode, std::string_view input) {
    picture::Image img;
    try {
        img = decode(input, "fuzz");
    } catch (const picture::Error&) {
        return;
    }
    expect(picture::WithinBudget(img.width, img.height), "a decoded picture beyond the budget");
    expect(img.rgba.size() == static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 4,
           "a decoded picture without all its pixels");
}

}  // namespace fuzz
