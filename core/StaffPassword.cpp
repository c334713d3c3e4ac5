/*
 * Makes, checks and reads back stored password texts. IsHash picks the path: a text with the
 * Argon2id prefix goes to libsodium, another goes through the utility window's reversible ciphers.
 * The comparisons take the value Expected returns and do not put in the no-password marker
 * themselves.
 */
#include "core/StaffPassword.h"

#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "core/Gate_Vault.h"
#include "core/Unit_Util.h"

namespace core::staff_password {
namespace {

void require_sodium() {
    // Runs once, even with several threads arriving together. A failure is remembered, so later
    // calls throw as well.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw HashError("Не удалось запустить библиотеку шифрования паролей");
}

}  // namespace

bool IsHash(std::string_view stored) {
    // The -1 drops the literal's closing zero. A text shorter than the prefix simply does not
    // match.
    return stored.substr(0, sizeof(crypto_pwhash_argon2id_STRPREFIX) - 1) == crypto_pwhash_argon2id_STRPREFIX;
}

std::string Hash(std::string_view plain) {
    require_sodium();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, plain.data(), plain.size(), kHashPasses, kHashMemory,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw HashError("Не хватает памяти, чтобы зашифровать пароль");
    return out;
}

bool VerifyHash(std::string_view hash, std::string_view plain) {
    require_sodium();
    // The library reads a zero-terminated string: 127 bytes leave room for the zero in the
    // 128-byte buffer, 128 do not.
    if (hash.size() >= crypto_pwhash_STRBYTES) return false;
    char str[crypto_pwhash_STRBYTES] = {};
    hash.copy(str, hash.size());
    return crypto_pwhash_str_verify(str, plain.data(), plain.size()) == 0;
}

bool NeedsRehash(std::string_view stored) {
    if (!IsHash(stored) || stored.size() >= crypto_pwhash_STRBYTES) return false;
    require_sodium();
    char str[crypto_pwhash_STRBYTES] = {};
    stored.copy(str, stored.size());
    // The library returns -1 for a malformed hash, so that also counts as needing a new one.
    return crypto_pwhash_str_needs_rehash(str, kHashPasses, kHashMemory) != 0;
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

unsigned CheckThreads() {
    // More threads than cores gain nothing; more than six would hold over
    // 100 MiB while a login checks.
    return std::clamp(std::thread::hardware_concurrency(), 1u, 6u);
}

int FirstProgramPasswordMatch(TForm_Util& util, const std::vector<std::string>& stored, std::string_view expected) {
    // Started here so that a failure reaches the caller; an exception leaving a pool thread would
    // end the program.
    require_sodium();
    const int n = static_cast<int>(stored.size());
    // Chars, not vector<bool>, whose packed bits could not be written from several threads at
    // once.
    std::vector<char> match(stored.size(), 0);
    std::vector<int> hashes;
    // Scrambled texts are quick and use the utility window's cipher: here.
    for (int i = 0; i < n; ++i) {
        if (IsHash(stored[i])) hashes.push_back(i);
        else match[i] = util.Decode1(stored[i]) == expected;
    }
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // fetch_add gives each index to one worker, so no two write the same element.
        for (std::size_t k; (k = next.fetch_add(1)) < hashes.size();)
            match[hashes[k]] = VerifyHash(stored[hashes[k]], expected);
    };
    // The calling thread works too, hence one helper fewer: 3 hashes with 6 threads allowed give
    // 2. With no hashes nothing is subtracted, as the unsigned 0 would wrap.
    const unsigned helpers = std::min<unsigned>(CheckThreads(), static_cast<unsigned>(hashes.size())) - (hashes.empty() ? 0 : 1);
    std::vector<std::jthread> pool;
    pool.reserve(helpers);
    for (unsigned t = 0; t < helpers; ++t) pool.emplace_back(work);
    work();
    pool.clear();  // joins
    // Searched only after the join, so list order decides, not which check finished first.
    const auto first = std::find(match.begin(), match.end(), 1);
    return first == match.end() ? -1 : static_cast<int>(first - match.begin());
}

std::string Store(TForm_Util& util, int tip, std::string_view plain) {
    return tip == kTipAndroid ? util.Encode2(plain) : Hash(plain);
}

std::string Unscramble(TForm_Util& util, int tip, std::string_view stored) {
    if (IsHash(stored)) return {};
    return tip != kTipProgram ? util.Decode2(stored) : util.Decode1(stored);
}

void Wipe(std::string& secret) {
    // Must precede clear, which resets the length without erasing the bytes.
    if (!secret.empty()) sodium_memzero(secret.data(), secret.size());
    secret.clear();
}

}  // namespace core::staff_password
