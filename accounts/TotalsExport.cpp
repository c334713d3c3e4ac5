/*
 * Turns a filled Totals into the lines of one of two text layouts, joins them as CP1251 text and,
 * for the sealed layout, wraps that text in the container. A caller takes SealedLines or
 * PlainLines, passes the result to Text and, for the sealed file only, passes that text on to
 * Seal. Head and Dishes serve both layouts, so a change in either alters both formats at once.
 */
#include "accounts/TotalsExport.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "core/Unit_Util.h"
#include "platform/text/codepage.h"
#include "platform/text/format.h"

namespace accounts::totalsexport {

namespace {

std::string Two(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

// A missing code becomes an empty line rather than no line, so a dish takes three lines in every
// case.
std::string Code(std::optional<std::int64_t> v) { return v ? text::int_to_str(*v) : ""; }

void Head(std::vector<std::string>& out, const Totals& t) {
    out.push_back(Two(t.day));
    out.push_back(Two(t.month));
    char year[8];
    std::snprintf(year, sizeof year, "%04d", t.year);
    out.push_back(year);
}

void Dishes(std::vector<std::string>& out, const Totals& t) {
    for (const DishRow& d : t.dishes) {
        out.push_back(Code(d.code));
        out.push_back(Number(d.price));
        out.push_back(Number(d.quantity));
    }
}

}  // namespace

std::string Number(std::optional<double> v) {
    // An average over no portions has no value; it is left empty like a NULL.
    if (!v || !std::isfinite(*v)) return "";
    return text::float_to_str(*v);
}

// 0.125 becomes 12.5, then 12 and so 0.12, while 0.375 becomes 37.5, then 38 and so 0.38.
std::string Amount(std::optional<double> v) {
    if (!v || !std::isfinite(*v)) return "0";
    // nearbyint rounds halves to the even neighbour in the default mode.
    return text::float_to_str(std::nearbyint(*v * 100.0) / 100.0);
}

std::vector<std::string> SealedLines(const Totals& t) {
    std::vector<std::string> out{kSealedStart};
    Head(out, t);
    out.push_back(t.label);
    out.push_back(t.preorder ? "1" : text::int_to_str(t.kodMenuMerov.value_or(0)));
    Dishes(out, t);
    out.push_back(kSealedMiddle);
    for (const auto& a : {t.skidka, t.takeFromLs, t.sendToLs}) out.push_back(Amount(a));
    out.push_back(kSealedEnd);
    return out;
}

std::vector<std::string> PlainLines(const Totals& t) {
    std::vector<std::string> out{"<!!!>"};
    Head(out, t);
    // Only a pre-order carries the label here, so its file has one line more before the dishes
    // than a shift's.
    if (t.preorder) {
        out.push_back(t.label);
        out.push_back("1");
    } else {
        out.push_back(text::int_to_str(t.kodMenuMerov.value_or(0)));
    }
    Dishes(out, t);
    out.push_back("<###>");
    for (const auto& a : {t.takeFromLs, t.sendToLs, t.summaZakazov, t.skidka, t.nacenka, t.kassa})
        out.push_back(Amount(a));
    out.push_back("<@@@>");
    return out;
}

std::string Text(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) {
        out += text::to_cp1251(l);
        out += "\r\n";
    }
    return out;
}

std::string Seal(std::string_view plain) {
    std::uint64_t sum = 0;
    // The cast keeps bytes above 127 positive: where char is signed, 0xC0 would otherwise add -64
    // instead of 192.
    for (char c : plain) sum += static_cast<std::uint8_t>(c);
    // A shorter text makes the generator take its seed from the clock.
    const std::string seed = Form_Util->InitSeed1("");
    // Ten digits hold the sum of any text below about 39 MB.
    if (sum > 9999999999ULL) throw std::length_error("Итоговый файл слишком велик");
    char digits[16];
    std::snprintf(digits, sizeof digits, "%010llu", static_cast<unsigned long long>(sum));
    std::string out = seed.substr(0, 15);
    out += digits;
    out.reserve(out.size() + plain.size());
    // One key byte is drawn for each plain byte, in order, so nothing else may draw from this
    // generator between InitSeed1 and the last byte.
    for (char c : plain) out.push_back(static_cast<char>(static_cast<std::uint8_t>(c) ^ Form_Util->NextKeyByte1()));
    return out;
}

}  // namespace accounts::totalsexport
