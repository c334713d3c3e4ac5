#include "printing/FiscalReceipt.h"

#include <exception>

#include "core/FiscalRegister.h"
#include "core/Globals.h"
#include "core/TestHold.h"
#include "core/Unit_Base.h"
#include "printing/PrintServer.h"
#include "printing/Printing_Services.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_VariantsPrint.h"

namespace printing::receipt {
namespace {

std::string Str(db::Query& q, const char* f) { return q.FieldByName(f).AsString(); }

// The receipt this call opened is cancelled when it is still open; a note
// of its CloseCheck is then void.
void CancelOwnReceipt(automation::Object& d) {
    if (d.get("CheckState").to_int32() != 0) d.call("CancelCheck");
    core::fiscal::ForgetClosing();
}

struct Steps {
    automation::Object& d;
    std::int64_t kod;
    ReceiptVariant variant;
    const ReceiptOptions& o;
    db::Query& q;
    std::string& failure;
    bool opened = false;

    bool ok(const automation::Variant& result) {
        if (result.to_int32() == 0) return true;
        failure = core::fiscal::DriverErrorText(d);
        if (opened) CancelOwnReceipt(d);
        return false;
    }

    bool item(const std::string& name, double price, double quantity) {
        d.put("Name", name);
        d.put("Price", price);
        d.put("Quantity", quantity);
        d.put("Department", 0);
        return ok(d.call("Registration"));
    }

    bool grouped() const { return o.groupLines && variant != ReceiptVariant::Settlement; }

    void openLines() {
        q.Close();
        if (grouped())
            q.SQL = {"SELECT KOD_BLUDO, NAME_BLUDO, CENA, MY_CENA, MY_PERCENT, SUM(KOLVO) AS KOLVO, SUM(SUMMA) AS "
                     "SUMMA, SUM(MY_SUMMA) AS MY_SUMMA",
                     "FROM ZAKAZ_STR WHERE KOD_ZAKAZ = :KZ", "GROUP BY KOD_BLUDO, NAME_BLUDO, CENA, MY_CENA, MY_PERCENT",
                     "ORDER BY NAME_BLUDO"};
        else
            q.SQL = {"SELECT * FROM ZAKAZ_STR WHERE KOD_ZAKAZ = :KZ"};
        q.ParamByName("KZ").AsInt64(kod);
        q.Open();
    }

    // Whether a portion of the order is sold, with its lines read for the
    // receipt: the order's own lines answer it where the receipt reads them
    // one by one; grouped lines cannot, so a sold line is looked for first.
    bool sold() {
        if (grouped()) {
            if (!HasSoldLines(q, kod)) return false;
            openLines();
            return true;
        }
        openLines();
        for (q.First(); !q.Eof(); q.Next())
            if (q.FieldByName("KOLVO").AsFloat() > 0) return true;
        q.Close();
        return false;
    }

    bool lines() {
        if (!q.Active()) openLines();
        for (q.First(); !q.Eof(); q.Next()) {
            // A line of no portions sold is no item: the register refuses a quantity of 0.
            if (q.FieldByName("KOLVO").AsFloat() <= 0) continue;
            if (!item(Str(q, "NAME_BLUDO"), q.FieldByName("CENA").AsFloat(), q.FieldByName("KOLVO").AsFloat())) {
                q.Close();
                return false;
            }
        }
        q.Close();
        return true;
    }

    bool run() {
        d.put("DeviceEnabled", true);
        if (!ok(d.get("ResultCode"))) return false;
        if (o.queryStatus) {
            if (!ok(d.call("GetStatus"))) return false;
            if (o.statusPending) *o.statusPending = false;
        }
        // A receipt left open by an interrupted one, or this order's receipt
        // already closed by one (then it is not registered twice).
        if (!core::fiscal::SettleOpenReceipt(d)) {
            failure = core::fiscal::DriverErrorText(d);
            return false;
        }
        if (core::fiscal::ReceiptRegistered(kod)) {
            d.put("DeviceEnabled", false);
            return true;
        }
        d.put("Password", o.password);
        d.put("Mode", 1);
        if (variant != ReceiptVariant::Settlement) d.put("TestMode", 0);
        if (!ok(d.call("NewDocument"))) return false;
        opened = true;
        d.put("TextWrap", 2);
        if (!lines()) return false;

        core::receipt_mark::OrderSums sums;
        if (o.sums) {
            sums = *o.sums;
        } else {
            q.Close();
            q.SQL = {"SELECT SUMMA_NACENKA, NAME_NACENKA, SKIDKA, KASSA_SUMMA FROM ZAKAZ WHERE KOD = :K"};
            q.ParamByName("K").AsInt64(kod);
            q.Open();
            sums.markup = q.FieldByName("SUMMA_NACENKA").AsFloat();
            // Both adjustments: a sum discount alone is registered too, so the
            // receipt's total is what the guest paid.
            sums.discount = q.FieldByName("SKIDKA").AsFloat() + q.FieldByName("KASSA_SUMMA").AsFloat();
            sums.markupName = Str(q, "NAME_NACENKA");
            q.Close();
        }
        const double markup = sums.markup;
        const double discount = sums.discount;
        const std::string& markupName = sums.markupName;
        if (!o.markupExcluded && markup > 0 && !item(markupName, markup, 1)) return false;
        if (discount > 0.0049) {
            d.put("Summ", discount);
            d.put("Destination", 0);
            if (!ok(d.call("SummDiscount"))) return false;
        }
        d.put("TypeClose", 0);
        core::fiscal::NoteClosing(kod);
        core::test_hold::At("closing");
        if (!ok(d.call("CloseCheck"))) return false;
        core::test_hold::At("closed");
        d.put("DeviceEnabled", false);
        return true;
    }
};

}  // namespace

ReceiptOptions MainThreadOptions(ReceiptVariant variant) {
    ReceiptOptions o;
    o.groupLines = variant != ReceiptVariant::Settlement && Form_VariantsPrint->CB_GroupStrings.Checked();
    o.markupExcluded = Form_MyPrint->CB_Nacenka.Checked();
    o.queryStatus = FiscalStatusPending;
    o.statusPending = &FiscalStatusPending;
    o.password = FiscalReceiptPassword;
    return o;
}

bool HasSoldLines(db::Query& q, std::int64_t kod) {
    q.Close();
    q.SQL = {"SELECT FIRST 1 KOD FROM ZAKAZ_STR WHERE KOD_ZAKAZ = :KZ AND KOLVO > 0"};
    q.ParamByName("KZ").AsInt64(kod);
    q.Open();
    const bool any = !q.IsEmpty();
    q.Close();
    return any;
}

bool RegisterReceipt(automation::Object& driver, std::int64_t kod, ReceiptVariant variant,
                     const ReceiptOptions& options, db::Query& read, std::string& failure) {
    failure.clear();
    Steps s{driver, kod, variant, options, read, failure};
    if (!s.sold()) return true;
    try {
        const bool done = s.run();
        read.Close();
        return done;
    } catch (const std::exception& e) {
        // A driver that raises instead of answering with a code.
        read.Close();
        failure = "Проблемы с фискальным регистратором. Драйвер ККМ Сообщает об ошибке: \"" + std::string(e.what()) + "\"";
        try {
            if (s.opened) CancelOwnReceipt(driver);
        } catch (const std::exception&) {
        }
        return false;
    }
}

bool RegisterReceipt(std::int64_t kod, ReceiptVariant variant, std::string& failure,
                     const std::optional<core::receipt_mark::OrderSums>& sums) {
    failure.clear();
    if (Form_MyPrint->RG_FR.ItemIndex() < 1) return true;
    automation::ObjectPtr d = FiscalDriver.is_object() ? FiscalDriver.to_object() : nullptr;
    if (!d) {
        // The register is in use: no order is paid past it.
        failure = kNoDriverText;
        return false;
    }
    ReceiptOptions options = MainThreadOptions(variant);
    options.sums = sums;
    return RegisterReceipt(*d, kod, variant, options, Form_Base->QRead1, failure);
}

}  // namespace printing::receipt
