/*
 * Turns a TemplateFile into bytes and back. The layout is a mark byte, the size and bytes of the
 * form record, the size and bytes of the variable records, and the workbook as the rest. Write and
 * Read share the layout tables, so a field's place is given once; only the font size is handled
 * apart from them. Read checks the sizes before it cuts the records out, because the record reader
 * itself checks no bounds.
 */
#include "printing/TemplateFile.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/text/codepage.h"

namespace printing::template_file {
namespace {

static_assert(std::endian::native == std::endian::little, "the file's numbers are little-endian");

class Out {
public:
    // Zero-filled, so the gaps between fields and the unused ends of texts are the same bytes each
    // time.
    explicit Out(std::size_t size) : b_(size, '\0') {}
    void Int(std::size_t at, std::int32_t v) { std::memcpy(&b_[at], &v, 4); }
    // One length byte, then up to `room` bytes of text. The cut comes after the conversion to
    // CP1251, where a character is one byte, so no character is split.
    void Text(std::size_t at, std::size_t room, const std::string& utf8) {
        std::string cp = text::to_cp1251(utf8);
        if (cp.size() > room) cp.resize(room);
        b_[at] = static_cast<char>(cp.size());
        std::memcpy(&b_[at + 1], cp.data(), cp.size());
    }
    const std::string& bytes() const { return b_; }

private:
    std::string b_;
};

class In {
public:
    explicit In(std::string_view b) : b_(b) {}
    std::int32_t Int(std::size_t at) const {
        std::int32_t v;
        std::memcpy(&v, b_.data() + at, 4);
        return v;
    }
    double Double(std::size_t at) const {
        double v;
        std::memcpy(&v, b_.data() + at, 8);
        return v;
    }
    std::string Text(std::size_t at, std::size_t room, const char* what) const {
        const std::size_t n = static_cast<unsigned char>(b_[at]);
        if (n > room) throw FormatError(std::string(kDamagedText) + "длина поля " + what + " больше допустимой.");
        try {
            return text::from_cp1251(b_.substr(at + 1, n));
        } catch (const text::EncodingError&) {
            throw FormatError(std::string(kDamagedText) + "недопустимый символ в поле " + what + ".");
        }
    }

private:
    std::string_view b_;
};

void Size(std::string& out, std::size_t n) {
    char digits[10];
    // Ten digits as raw values 0 to 9, not as characters, highest first: 1234 becomes six zeros,
    // then 1, 2, 3, 4.
    for (int i = 9; i >= 0; --i, n /= 10) digits[i] = static_cast<char>(n % 10);
    out.append(digits, 10);
}

std::size_t ReadSize(std::string_view bytes, std::size_t at, const char* what) {
    if (bytes.size() < at + 10) throw FormatError(std::string(kDamagedText) + "файл короче заголовка.");
    std::size_t n = 0;
    for (std::size_t i = 0; i < 10; ++i) {
        const unsigned char d = static_cast<unsigned char>(bytes[at + i]);
        // Character digits such as '0' (48) are refused here as well.
        if (d > 9) throw FormatError(std::string(kDamagedText) + "неверный размер " + what + ".");
        n = n * 10 + d;
    }
    return n;
}

// One layout a record kind, shared by the writer and the reader.
template <class R>
struct Layout {
    // `room` leaves out the length byte: a name at 4 with room 100 ends at byte 104, and the next
    // text starts at 105.
    struct Text {
        std::size_t at, room;
        std::string R::*member;
        const char* column;
    };
    struct Int {
        std::size_t at;
        std::int32_t R::*member;
    };
    std::vector<Text> texts;
    std::vector<Int> ints;
    std::size_t size;
};

const Layout<FormRecord>& FormLayout() {
    using F = FormRecord;
    // Numbers sit at multiples of 4, which leaves gaps after the texts; they are written as zeros
    // and not read.
    static const Layout<F> l{{{4, 100, &F::name, "NAME_SHABLON"},
                              {105, 20, &F::headYX, "HEAD_YX"},
                              {126, 20, &F::tailYX, "TAIL_YX"},
                              {147, 20, &F::startLine, "START_LINE"},
                              {168, 20, &F::endLine, "END_LINE"}},
                             {{0, &F::kodSpiska}, {192, &F::setka}, {196, &F::defaul}, {200, &F::zoom}},
                             kFormSize};
    return l;
}

const Layout<VariableRecord>& VariableLayout() {
    using V = VariableRecord;
    static const Layout<V> l{
        {{0, 25, &V::namevar, "NAMEVAR"},
         {40, 25, &V::name, "NAME"},
         {66, 10, &V::xStart, "X_START"},
         {77, 10, &V::xEnd, "X_END"},
         {104, 50, &V::textAfter, "TEXT_AFTER_VALUE"},
         {155, 50, &V::textBefore, "TEXT_BEFORE_VALUE"},
         {206, 50, &V::textStatic, "TEXT_STATIC"},
         {264, 100, &V::fontName, "FONT_NAME"}},
        {{28, &V::myFontCopy},   {32, &V::enabled},     {36, &V::location},   {88, &V::wrapp},
         {92, &V::mergee},       {96, &V::myAlignment}, {100, &V::alignment}, {260, &V::myFont},
         {376, &V::fontBold},    {380, &V::fontItalic}, {384, &V::fontUnderline}, {388, &V::staticType},
         {392, &V::setka}},
        kVariableSize};
    return l;
}

template <class R>
std::string Bytes(const Layout<R>& l, const R& r) {
    Out o(l.size);
    for (const auto& t : l.texts) o.Text(t.at, t.room, r.*t.member);
    for (const auto& i : l.ints) o.Int(i.at, r.*i.member);
    return o.bytes();
}

template <class R>
R Record(const Layout<R>& l, std::string_view bytes) {
    const In in(bytes);
    R r;
    for (const auto& t : l.texts) r.*t.member = in.Text(t.at, t.room, t.column);
    for (const auto& i : l.ints) r.*i.member = in.Int(i.at);
    return r;
}

}  // namespace

std::string Write(const TemplateFile& file) {
    std::string out(1, kMark);
    const std::string form = Bytes(FormLayout(), file.form);
    Size(out, form.size());
    out += form;
    // The size in bytes, not the number of records.
    Size(out, file.variables.size() * kVariableSize);
    for (const VariableRecord& v : file.variables) {
        std::string r = Bytes(VariableLayout(), v);
        // The layout table knows texts and 32-bit numbers only, so the double at 368 is put in by
        // hand, and Read takes it from the same place.
        std::memcpy(&r[368], &v.fontSize, 8);
        out += r;
    }
    out += file.workbook;
    return out;
}

TemplateFile Read(std::string_view bytes) {
    if (bytes.empty()) throw FormatError(std::string(kDamagedText) + "файл пуст.");
    if (bytes[0] != kMark) throw FormatError(static_cast<unsigned char>(bytes[0]) > kMark ? kNewerText : kOlderText);
    const std::size_t n1 = ReadSize(bytes, 1, "шаблона");
    if (n1 != kFormSize) throw FormatError(std::string(kDamagedText) + "неверный размер шаблона.");
    if (bytes.size() < 11 + n1) throw FormatError(std::string(kDamagedText) + "файл короче шаблона.");
    // Having passed its own length check, this leaves at least 21 + n1 bytes, so the subtraction
    // below cannot wrap around.
    const std::size_t n2 = ReadSize(bytes, 11 + n1, "переменных");
    if (n2 % kVariableSize != 0) throw FormatError(std::string(kDamagedText) + "неполная запись переменной.");
    if (n2 > bytes.size() - (21 + n1)) throw FormatError(std::string(kDamagedText) + "файл короче переменных.");

    TemplateFile f;
    f.form = Record(FormLayout(), bytes.substr(11, kFormSize));
    for (std::size_t at = 21 + n1; at < 21 + n1 + n2; at += kVariableSize) {
        const std::string_view r = bytes.substr(at, kVariableSize);
        VariableRecord v = Record(VariableLayout(), r);
        v.fontSize = In(r).Double(368);
        // Any eight bytes make a double, among them NaN and infinity.
        if (!std::isfinite(v.fontSize)) throw FormatError(std::string(kDamagedText) + "неверный размер шрифта.");
        f.variables.push_back(std::move(v));
    }
    // The workbook has no size of its own: whatever follows the variables belongs to it, even
    // nothing.
    f.workbook = std::string(bytes.substr(21 + n1 + n2));
    return f;
}

}  // namespace printing::template_file
