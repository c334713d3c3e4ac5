#pragma once
// How a staff member's password is kept in PERSON.PASSW and checked.
//
// Users of this program (TIP 0) get a salted Argon2id hash string
// (libsodium crypto_pwhash_str, "$argon2id$..."): whoever reads the table
// cannot recover the password. Users of the Android clients (TIP 1) keep the
// reversible scramble Encode2, because the clients read it. A user without a
// password has the no-password marker stored the same way, so the marker is
// hashed too and no empty PASSW ever exists.
//
// Rows written before passwords were hashed hold Encode1 texts; they are
// still accepted (the login tries generator 1, then generator 2) until the
// editor saves the user again, which writes a hash.
//
// Every text here is CP1251 bytes, as the database keeps them.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class TForm_Util;

namespace core::staff_password {

// The user kinds of PERSON.TIP.
inline constexpr int kTipProgram = 0;
inline constexpr int kTipAndroid = 1;

// A stored text this short was never written by the program (the shortest
// scramble has its 15-character seed in front).
inline constexpr std::size_t kMinStoredLength = 15;

// The hashing failed (libsodium could not start, or no memory).
class HashError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// New hashes: Argon2id with 19 MiB and 2 passes (the OWASP minimum), about
// 35 ms a check, so that a password-only login can check every user.
// Older hashes hold their own parameters and are checked with them.
inline constexpr unsigned long long kHashPasses = 2;
inline constexpr std::size_t kHashMemory = 19u * 1024 * 1024;

// Whether `stored` is a password hash (as opposed to a scrambled text).
bool IsHash(std::string_view stored);

// A new salted hash of `plain`; every call gives another string.
std::string Hash(std::string_view plain);
// Whether `hash` is the hash of `plain`.
bool VerifyHash(std::string_view hash, std::string_view plain);

// Whether `stored` is a hash made with other parameters than new hashes get
// (an older, slower one): its user's next login writes it anew.
bool NeedsRehash(std::string_view stored);

// What the check compares with: the typed password, or the no-password
// marker when nothing was typed.
std::string Expected(std::string_view typedCp1251);

// Whether the stored text holds `expected`: through the hash, or for a
// scrambled text through Decode1 and then Decode2 (the login's rule).
bool Matches(TForm_Util& util, std::string_view stored, std::string_view expected);
// The same with generator 1 only for scrambled texts (password-only login
// and the password re-check dialog).
bool MatchesProgramPassword(TForm_Util& util, std::string_view stored, std::string_view expected);

// The first of `stored` (in their order) that holds `expected` by
// MatchesProgramPassword, or -1. Every hash is checked, on a few threads,
// whichever matches: a wrong password takes as long as the right one of the
// last user, and the time tells nothing about who matched. Throws HashError
// when the hashing library cannot start.
int FirstProgramPasswordMatch(TForm_Util& util, const std::vector<std::string>& stored, std::string_view expected);

// The threads FirstProgramPasswordMatch checks on (a few, each holding a
// hash's memory while it works).
unsigned CheckThreads();

// The PASSW text for a user of kind `tip` whose password is `plain` (the
// marker for none): a hash for TIP 0, Encode2 for TIP 1.
std::string Store(TForm_Util& util, int tip, std::string_view plain);

// The plain password a scrambled text of kind `tip` holds (Decode2 for TIP
// 1, Decode1 otherwise). Empty for a hash, which cannot be undone.
std::string Unscramble(TForm_Util& util, int tip, std::string_view stored);

// Overwrites a typed secret's bytes before it is let go (the compiler may
// not drop the writes), then empties it.
void Wipe(std::string& secret);

}  // namespace core::staff_password
