// Password records: what a file keeps in place of a password (a salted
// PBKDF2 hash), made and checked here, with the derivations this process has
// done already.
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/db/internal.h"
#include "platform/db/sha256.h"
#include "platform/text.h"

namespace db {

namespace {
constexpr uint32_t kIterations = 10000;
// What a file may ask for: ten times what the engine writes. A record asking
// more would make every open take minutes; it marks a damaged file.
constexpr unsigned long kMaxIterations = 100000;

// Key derivations done in this process, so that repeated opens (the
// workgroup login at every open, a list opened again) do not pay for them
// again. Keyed by salt, iteration count and a keyed hash of the password
// under a key made for this process alone: the password itself is not kept,
// and nothing of this leaves the process's memory. Only the derivation is
// remembered; every open still compares it with the record it reads.
struct Derivation {
    std::string salt;
    unsigned long iterations;
    std::string passwordMac;
    bool operator<(const Derivation& o) const {
        return std::tie(salt, iterations, passwordMac) < std::tie(o.salt, o.iterations, o.passwordMac);
    }
};
// More distinct derivations than a program meets (a damaged or hostile set of
// files could ask for any number): the memory is emptied and starts again.
constexpr size_t kMaxRemembered = 256;
std::map<Derivation, Digest>& Derivations() {
    static auto* cache = new std::map<Derivation, Digest>();
    return *cache;
}
const std::string& ProcessKey() {
    static const std::string key = RandomBytes(32);
    return key;
}
Digest Derive(const std::string& password, const std::string& salt, unsigned long iterations) {
    Derivation k{salt, iterations, PasswordMac(password)};
    auto& cache = Derivations();
    auto it = cache.find(k);
    if (it != cache.end()) return it->second;
    const Digest d = Pbkdf2Sha256(password, salt, static_cast<uint32_t>(iterations));
    if (cache.size() >= kMaxRemembered) cache.clear();
    cache.emplace(std::move(k), d);
    return d;
}
std::string FromHex(std::string_view h) {
    std::string out;
    for (size_t i = 0; i + 1 < h.size(); i += 2) {
        auto v = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return 0;
        };
        out.push_back(static_cast<char>(v(h[i]) * 16 + v(h[i + 1])));
    }
    return out;
}
}  // namespace

std::string PasswordMac(const std::string& password) {
    const Digest mac = HmacSha256(ProcessKey(), password);
    return std::string(reinterpret_cast<const char*>(mac.data()), mac.size());
}

std::string MakePasswordRecord(const std::string& password) {
    std::string salt = RandomBytes(16);
    Digest d = Pbkdf2Sha256(password, salt, kIterations);
    return "pbkdf2-sha256$" + std::to_string(kIterations) + "$" + ToHex(salt) + "$" + ToHex(d);
}

PasswordCheck VerifyPassword(const std::string& record, const std::string& candidate) {
    // pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>
    const std::vector<std::string_view> parts = plat::SplitAt(record, '$');
    if (parts.size() != 4 || parts[0] != "pbkdf2-sha256") return PasswordCheck::Damaged;
    const std::string count(parts[1]);
    if (count.empty() || count.size() > 9 || count.find_first_not_of("0123456789") != std::string::npos)
        return PasswordCheck::Damaged;
    unsigned long iter = std::strtoul(count.c_str(), nullptr, 10);
    if (iter == 0 || iter > kMaxIterations) return PasswordCheck::Damaged;
    const Digest d = Derive(candidate, FromHex(parts[2]), iter);
    return ConstantTimeEquals(ToHex(d), parts[3]) ? PasswordCheck::Match : PasswordCheck::NoMatch;
}

}  // namespace db
