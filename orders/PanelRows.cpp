/*
 * Loads, deletes and inserts the panels' button rows in MY_PARAM, and converts the icons, colours
 * and texts that go with them. A button is stored under its prefix and number, with the dish code
 * as text; loading joins that code to the menu, so name and price come from the menu and not from
 * the stored row. Icons travel as bitmap bytes, written by BitmapFromPicture and read back by
 * PictureFromBitmap. Reads run in the transaction passed in, while row changes go through the
 * caller's write context.
 */
#include "orders/PanelRows.h"

#include <set>

#include "core/RecordWriter.h"
#include "platform/picture/picture.h"
#include "platform/text/format.h"
#include "platform/ui/ui.h"

namespace orders::panels {

std::string BitmapFromPicture(const ui::Picture& p) {
    const int w = p.Width(), h = p.Height();
    // Bitmap rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16.
    const int rowBytes = (w * 3 + 3) / 4 * 4;
    const std::uint32_t imageSize = static_cast<std::uint32_t>(rowBytes) * static_cast<std::uint32_t>(h);
    // 54 is the 14-byte file header plus the 40-byte info header. Zero filling also covers the row
    // padding and the header fields not set below, such as compression.
    std::string out(54 + imageSize, '\0');
    // Bitmap numbers are little-endian, so the low byte goes first whatever the machine's own
    // order.
    auto put16 = [&](std::size_t at, std::uint32_t v) {
        out[at] = static_cast<char>(v & 0xFF);
        out[at + 1] = static_cast<char>((v >> 8) & 0xFF);
    };
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, 54 + imageSize);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(w));
    // A positive height declares the rows as stored bottom to top, which the pixel loop must
    // match.
    put32(22, static_cast<std::uint32_t>(h));
    put16(26, 1);
    put16(28, 24);
    put32(34, imageSize);
    const std::vector<std::uint8_t>& rgba = p.rgba();
    // Rows bottom to top, pixels blue, green, red.
    for (int y = 0; y < h; ++y) {
        // With h = 2, source row 0 lands one rowBytes after the header and row 1 directly after
        // it.
        std::size_t at = 54 + static_cast<std::size_t>(h - 1 - y) * static_cast<std::size_t>(rowBytes);
        for (int x = 0; x < w; ++x) {
            // The source has 4 bytes a pixel; the fourth, alpha, is not stored.
            const std::size_t src = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
            out[at++] = static_cast<char>(rgba[src + 2]);
            out[at++] = static_cast<char>(rgba[src + 1]);
            out[at++] = static_cast<char>(rgba[src]);
        }
    }
    return out;
}

ui::Picture PictureFromBitmap(const std::string& bytes) {
    picture::Image image = picture::DecodeBitmap(bytes, "IMAGE_PARAM");
    ui::Picture p;
    p.assign(image.width, image.height, std::move(image.rgba));
    return p;
}

std::vector<StoredButton> LoadStoredButtons(db::Database& db, db::Transaction& read, std::int64_t menu,
                                            const std::string& prefix, int maxButton) {
    std::vector<StoredButton> out;
    if (menu == 0) return out;
    // One statement for the rows and their dish in today's menu: a stored
    // row whose dish is missing or switched off there is simply not listed.
    db::Query q(db, read);
    // The dish code is cast to text because STRING_PARAM holds it that way. The order by P.KOD
    // decides which row wins when two name the same button.
    q.SQL = {"SELECT P.NAME_PARAM, P.FLOAT_PARAM, P.IMAGE_PARAM, M.KOD_BLUDO_MEROV_PROGRAM, M.NAME, M.CENA",
             "FROM MY_PARAM P JOIN MENU_STR M",
             "  ON CAST(M.KOD_BLUDO_MEROV_PROGRAM AS VARCHAR(25)) = P.STRING_PARAM",
             "WHERE P.NAME_PARAM BETWEEN :N1 AND :N2 AND P.INTEGER_PARAM BETWEEN 1 AND :MX",
             "  AND M.KOD_MENU = :KM AND M.STATUS = '1'",
             "ORDER BY P.KOD, M.KOD"};
    // The bounds compare as text, so this is only a coarse filter on the family; the loop checks
    // the exact number.
    q.ParamByName("N1").AsString(prefix + "1");
    q.ParamByName("N2").AsString(prefix + "999");
    q.ParamByName("MX").AsInteger(maxButton);
    q.ParamByName("KM").AsInt64(menu);
    q.Open();
    // Numbers already listed: the first row for a button is kept and later ones are skipped. The
    // insert is the last test below, so a rejected key never claims a number. The suffix must also
    // equal the number's own decimal text, so "07" does not count as 7.
    std::set<int> taken;
    for (; !q.Eof(); q.Next()) {
        const std::string key = q.FieldByName("NAME_PARAM").AsString();
        std::int32_t n = 0;
        // The button is the key's number, whatever INTEGER_PARAM says; a key
        // that is no button's name is ignored.
        if (!text::try_str_to_int32(std::string_view(key).substr(prefix.size()), n) || n < 1 || n > maxButton ||
            std::to_string(n) != key.substr(prefix.size()) || !taken.insert(n).second)
            continue;
        StoredButton b;
        b.number = n;
        b.dishCode = q.FieldByName("KOD_BLUDO_MEROV_PROGRAM").AsInt64();
        b.dishName = q.FieldByName("NAME").AsString();
        b.price = q.FieldByName("CENA").AsFloat();
        b.colour = static_cast<std::int32_t>(q.FieldByName("FLOAT_PARAM").AsFloat());
        b.hasImage = !q.FieldByName("IMAGE_PARAM").IsNull();
        if (b.hasImage) b.image = q.FieldByName("IMAGE_PARAM").AsBytes();
        out.push_back(std::move(b));
    }
    q.Close();
    return out;
}

bool FindTodaysDish(db::Query& q, db::Transaction& read, std::int64_t menu, std::int64_t dishCode) {
    // The query is the caller's and may still be open from the last dish, so it is closed before
    // its transaction and text change. It is left open afterwards for the caller to read the row.
    q.Close();
    q.SetTransaction(read);
    q.SQL = {"SELECT * FROM MENU_STR",
             "WHERE KOD_BLUDO_MEROV_PROGRAM = :KB AND STATUS > '0' AND KOD_MENU = :KM"};
    q.ParamByName("KB").AsInt64(dishCode);
    q.ParamByName("KM").AsInt64(menu);
    q.Open();
    return !q.IsEmpty();
}

void DeleteButtonRow(const WriteContext& ctx, const std::string& key) {
    // Deletes by name alone, so every row with this key goes, and a key with no row changes
    // nothing.
    db::Query& w = core::writer::Statement(ctx, {"DELETE FROM MY_PARAM WHERE NAME_PARAM = :N"});
    w.ParamByName("N").AsString(key);
    w.ExecSQL();
}

void InsertButtonRow(const WriteContext& ctx, const std::string& key, std::int64_t dishCode, const std::string& name,
                     int number, std::int32_t colour) {
    db::Query& w = core::writer::Statement(
        ctx, {"INSERT INTO MY_PARAM (NAME_PARAM, STRING_PARAM, MEMO_PARAM, INTEGER_PARAM, FLOAT_PARAM) VALUES(:N, :S, :M, "
              ":I, :F)"});
    w.ParamByName("N").AsString(key);
    // Written as plain decimal text, the form LoadStoredButtons compares with the menu's cast
    // code.
    w.ParamByName("S").AsString(std::to_string(dishCode));
    w.ParamByName("M").AsString(name);
    w.ParamByName("I").AsInteger(number);
    w.ParamByName("F").AsFloat(colour);
    w.ExecSQL();
}

std::int32_t FaceColour(std::int32_t stored) { return stored > 0 ? stored : static_cast<std::int32_t>(ui::clBtnFace); }

std::string QuantityText(double q) { return text::format_float("", q); }

std::string UpperText(const std::string& s) {
    std::string out;
    // Each replacement is as long as what it replaces, so the result has exactly the input's size.
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 'a' && c <= 'z') {
            out += static_cast<char>(c - 32);
        } else if ((c == 0xD0 || c == 0xD1) && i + 1 < s.size()) {
            // Two-byte Cyrillic: а..п D0 B0..BF, р..я D1 80..8F, ё D1 91.
            const unsigned char d = static_cast<unsigned char>(s[++i]);
            // Joins the two bytes into a code point, since upper-casing may change the lead byte
            // too: D1 8F gives 0x44F, less 0x20 is 0x42F, written as D0 AF.
            unsigned cp = ((c & 0x1Fu) << 6) | (d & 0x3Fu);
            if (cp >= 0x430 && cp <= 0x44F) cp -= 0x20;
            else if (cp == 0x451) cp = 0x401;
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            // Other bytes pass unchanged, including a lead byte that ends the string with nothing
            // after it.
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace orders::panels
