#pragma once
// The no-password marker: what a staff member without a password has
// scrambled in PERSON.PASSW. It holds control characters, so no password
// typed at the login can ever equal it.

#include <string_view>

namespace Gate_Vault {

inline constexpr std::string_view ZMirrorPlumbCasks = "\x1F" "ZMirrorPlumbCasks" "\x1F";

}  // namespace Gate_Vault
