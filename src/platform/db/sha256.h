// SHA-256, HMAC-SHA-256 and PBKDF2-HMAC-SHA-256: how the engine keeps the
// passwords that databases and workgroup files carry (never the password itself).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace db {

using Digest = std::array<uint8_t, 32>;

Digest Sha256(std::string_view data);
Digest HmacSha256(std::string_view key, std::string_view message);
// PBKDF2 with HMAC-SHA-256, one block (32 bytes of derived key).
Digest Pbkdf2Sha256(std::string_view password, std::string_view salt, uint32_t iterations);

std::string ToHex(const Digest& d);
std::string ToHex(std::string_view bytes);
// Random bytes from the system's source (/dev/urandom).
std::string RandomBytes(size_t n);
// Compares in time that does not depend on where the texts differ.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

}  // namespace db
