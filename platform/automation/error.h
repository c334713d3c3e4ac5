#pragma once
// Failures of late-bound calls: a result code in the classic HRESULT form and
// a text. An object's member that fails throws Error with its own code and
// description; the caller receives exactly that.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace automation {

using HResult = std::int32_t;

namespace hr {
constexpr HResult make(std::uint32_t v) { return static_cast<HResult>(v); }
constexpr HResult S_OK = 0;
constexpr HResult E_NOTIMPL = make(0x80004001);
constexpr HResult E_NOINTERFACE = make(0x80004002);
constexpr HResult E_POINTER = make(0x80004003);
constexpr HResult E_FAIL = make(0x80004005);
constexpr HResult E_UNEXPECTED = make(0x8000FFFF);
constexpr HResult E_INVALIDARG = make(0x80070057);
constexpr HResult DISP_E_MEMBERNOTFOUND = make(0x80020003);
constexpr HResult DISP_E_PARAMNOTFOUND = make(0x80020004);
constexpr HResult DISP_E_TYPEMISMATCH = make(0x80020005);
constexpr HResult DISP_E_UNKNOWNNAME = make(0x80020006);
constexpr HResult DISP_E_EXCEPTION = make(0x80020009);
constexpr HResult DISP_E_OVERFLOW = make(0x8002000A);
constexpr HResult DISP_E_BADINDEX = make(0x8002000B);
constexpr HResult DISP_E_BADPARAMCOUNT = make(0x8002000E);
constexpr HResult CONNECT_E_NOCONNECTION = make(0x80040200);
constexpr HResult CONNECT_E_CANNOTCONNECT = make(0x80040202);
constexpr HResult CLASS_E_CLASSNOTAVAILABLE = make(0x80040111);
constexpr HResult REGDB_E_READREGDB = make(0x80040150);
constexpr HResult REGDB_E_WRITEREGDB = make(0x80040151);
constexpr HResult REGDB_E_CLASSNOTREG = make(0x80040154);
constexpr HResult CO_E_CLASSSTRING = make(0x800401F3);
constexpr HResult CO_E_DLLNOTFOUND = make(0x800401F8);
constexpr HResult CO_E_ERRORINDLL = make(0x800401F9);
constexpr HResult RPC_E_DISCONNECTED = make(0x80010108);
constexpr HResult RPC_E_WRONG_THREAD = make(0x8001010E);
}  // namespace hr

constexpr bool failed(HResult h) { return h < 0; }
constexpr bool succeeded(HResult h) { return h >= 0; }

class Error : public std::runtime_error {
public:
    Error(HResult code, const std::string& text, std::string source = {})
        : std::runtime_error(text), code_(code), source_(std::move(source)) {}

    HResult code() const { return code_; }
    std::string text() const { return what(); }
    // What raised it (a ProgID or a member name); may be empty.
    const std::string& source() const { return source_; }

private:
    HResult code_;
    std::string source_;
};

}  // namespace automation
