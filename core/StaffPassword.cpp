#include "core/StaffPassword.h"

#include <sodium.h>

#include "core/Gate_Vault.h"
#include "core/Unit_Util.h"

namespace staff_password {
namespace {

void require_sodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw HashError("the password hashing library could not be started");
}

}  // namespace

bool IsHash(std::string_view stored) {
    return stored.substr(0, sizeof(crypto_pwhash_argon2id_STRPREFIX) - 1) == crypto_pwhash_argon2id_STRPREFIX;
}

std::string Hash(std::string_view plain) {
    require_sodium();
    char out[crypto_pwhash_STRBYTES];
    // The interactive limits: a login checks one hash (a password-only login
    // a few) while the user waits.
    if (crypto_pwhash_str_alg(out, plain.data(), plain.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw HashError("not enough memory to hash the password");
    return out;
}

bool VerifyHash(std::string_view hash, std::string_view plain) {
    require_sodium();
    if (hash.size() >= crypto_pwhash_STRBYTES) return false;
    char str[crypto_pwhash_STRBYTES] = {};
    hash.copy(str, hash.size());
    return crypto_pwhash_str_verify(str, plain.data(), plain.size()) == 0;
}

std::string Expected(std::string_view typedCp1251) {
    return typedCp1251.empty() ? std::string(Gate_Vault::ZMirrorPlumbCasks) : std::string(typedCp1251);
}

bool Matches(TForm_Util& util, std::string_view stored, std::string_view expected) {
    if (IsHash(stored)) return VerifyHash(stored, expected);
    return util.Decode1(stored) == expected || util.Decode2(stored) == expected;
}

bool MatchesProgramPassword(TForm_Util& util, std::string_view stored, std::string_view expected) {
    if (IsHash(stored)) return VerifyHash(stored, expected);
    return util.Decode1(stored) == expected;
}

std::string Store(TForm_Util& util, int tip, std::string_view plain) {
    return tip == kTipAndroid ? util.Encode2(plain) : Hash(plain);
}

std::string Unscramble(TForm_Util& util, int tip, std::string_view stored) {
    if (IsHash(stored)) return {};
    return tip != kTipProgram ? util.Decode2(stored) : util.Decode1(stored);
}

void Wipe(std::string& secret) {
    if (!secret.empty()) sodium_memzero(secret.data(), secret.size());
    secret.clear();
}

}  // namespace staff_password
