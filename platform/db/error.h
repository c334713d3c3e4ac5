#pragma once
// The one exception type of the data-access layer.

#include <stdexcept>
#include <string>

namespace db {

// A database failure: the Firebird SQL code, the Firebird (GDS) error code and
// the full Firebird error text, one message line per status entry. Failures
// found by the layer itself (unknown field, text with no CP1251 code, ...)
// carry codes 0.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& text, int sqlCode = 0, long gdsCode = 0)
        : std::runtime_error(text), sql_code_(sqlCode), gds_code_(gdsCode) {}

    int SQLCode() const noexcept { return sql_code_; }
    long GDSCode() const noexcept { return gds_code_; }
    std::string Text() const { return what(); }

private:
    int sql_code_;
    long gds_code_;
};

}  // namespace db
