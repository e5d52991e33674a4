#include "platform/db/sha256.h"

// The derivation below runs SHA-256's block function on states it copies,
// which OpenSSL 3 keeps as a deprecated interface.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>

namespace db {
namespace {

constexpr uint32_t kK[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

inline uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

class Sha {
public:
    void Add(const uint8_t* p, size_t n) {
        total_ += n;
        while (n > 0) {
            size_t take = std::min(n, sizeof(buf_) - used_);
            std::memcpy(buf_ + used_, p, take);
            used_ += take;
            p += take;
            n -= take;
            if (used_ == 64) {
                Block(buf_);
                used_ = 0;
            }
        }
    }
    void Add(std::string_view s) { Add(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }
    Digest Finish() {
        const uint64_t bits = total_ * 8;
        buf_[used_++] = 0x80;
        if (used_ > 56) {
            std::memset(buf_ + used_, 0, 64 - used_);
            Block(buf_);
            used_ = 0;
        }
        std::memset(buf_ + used_, 0, 56 - used_);
        for (int i = 0; i < 8; ++i) buf_[56 + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
        Block(buf_);
        used_ = 0;
        Digest d{};
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 4; ++j) d[i * 4 + j] = static_cast<uint8_t>(h_[i] >> (24 - 8 * j));
        return d;
    }

private:
    void Block(const uint8_t* p) {
        uint32_t w[64];
        for (int i = 0; i < 16; ++i)
            w[i] = (uint32_t(p[4 * i]) << 24) | (uint32_t(p[4 * i + 1]) << 16) |
                   (uint32_t(p[4 * i + 2]) << 8) | uint32_t(p[4 * i + 3]);
        for (int i = 16; i < 64; ++i) {
            uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4], f = h_[5], g = h_[6], h = h_[7];
        for (int i = 0; i < 64; ++i) {
            uint32_t S1 = Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25);
            uint32_t ch = (e & f) ^ (~e & g);
            uint32_t t1 = h + S1 + ch + kK[i] + w[i];
            uint32_t S0 = Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22);
            uint32_t maj = (a & b) ^ (a & c) ^ (b & c);
            uint32_t t2 = S0 + maj;
            h = g; g = f; f = e; e = d + t1; d = c; c = b; b = a; a = t1 + t2;
        }
        h_[0] += a; h_[1] += b; h_[2] += c; h_[3] += d; h_[4] += e; h_[5] += f; h_[6] += g; h_[7] += h;
    }
    uint32_t h_[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                      0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    uint8_t buf_[64] = {};
    size_t used_ = 0;
    uint64_t total_ = 0;
};

std::string_view View(const Digest& d) { return {reinterpret_cast<const char*>(d.data()), d.size()}; }

}  // namespace

Digest Sha256(std::string_view data) {
    Sha s;
    s.Add(data);
    return s.Finish();
}

namespace {

// HMAC's two key blocks, the key (hashed first where longer than a block)
// padded to a block and masked: the inner one, then the outer one.
struct KeyBlocks {
    uint8_t inner[64], outer[64];
    explicit KeyBlocks(std::string_view key) {
        uint8_t k[64] = {};
        if (key.size() > 64) {
            const Digest kd = Sha256(key);
            std::memcpy(k, kd.data(), kd.size());
        } else {
            std::memcpy(k, key.data(), key.size());
        }
        for (int i = 0; i < 64; ++i) {
            inner[i] = k[i] ^ 0x36;
            outer[i] = k[i] ^ 0x5c;
        }
    }
};

// HMAC's two hashes after their key blocks: computed once per key, copied
// for every message.
struct HmacKey {
    Sha inner, outer;
    explicit HmacKey(std::string_view key) {
        const KeyBlocks blocks(key);
        inner.Add(blocks.inner, 64);
        outer.Add(blocks.outer, 64);
    }
    Digest Mac(const uint8_t* p, size_t n) const {
        Sha in = inner;
        in.Add(p, n);
        const Digest id = in.Finish();
        Sha out = outer;
        out.Add(id.data(), id.size());
        return out.Finish();
    }
};

}  // namespace

Digest HmacSha256(std::string_view key, std::string_view message) {
    return HmacKey(key).Mac(reinterpret_cast<const uint8_t*>(message.data()), message.size());
}

namespace {

// HMAC's two hashes after their key blocks, and a round's message laid out as
// the one block it is: a round is then two runs of OpenSSL's block function
// (the processor's SHA instructions where it has them) on copies of the two
// states, where the library's own PBKDF2 sets up a digest context twice.
class BlockRounds {
public:
    explicit BlockRounds(std::string_view password) {
        const KeyBlocks blocks(password);
        SHA256_Init(&inner_);
        SHA256_Transform(&inner_, blocks.inner);
        SHA256_Init(&outer_);
        SHA256_Transform(&outer_, blocks.outer);
        // A 32-byte message after a key block: 96 bytes, 768 bits.
        block_[32] = 0x80;
        block_[62] = 0x03;
    }
    // HMAC of a 32-byte message u, in place.
    void Mac(uint8_t u[32]) {
        std::memcpy(block_, u, 32);
        SHA256_CTX c = inner_;
        SHA256_Transform(&c, block_);
        StoreState(c, block_);
        c = outer_;
        SHA256_Transform(&c, block_);
        StoreState(c, u);
    }

private:
    static void StoreState(const SHA256_CTX& c, uint8_t* to) {
        for (int i = 0; i < 8; ++i) {
            to[4 * i] = static_cast<uint8_t>(c.h[i] >> 24);
            to[4 * i + 1] = static_cast<uint8_t>(c.h[i] >> 16);
            to[4 * i + 2] = static_cast<uint8_t>(c.h[i] >> 8);
            to[4 * i + 3] = static_cast<uint8_t>(c.h[i]);
        }
    }
    SHA256_CTX inner_{}, outer_{};
    uint8_t block_[64] = {};
};

}  // namespace

// Every file with a password costs a derivation at its first open (a run
// opens several): in rounds of two block runs, about a third of the time of
// the library's own PBKDF2.
Digest Pbkdf2Sha256(std::string_view password, std::string_view salt, uint32_t iterations) {
    // Fewer than one round counts as one.
    const uint32_t rounds = std::max<uint32_t>(iterations, 1);
    std::string first(salt);
    first.append("\x00\x00\x00\x01", 4);
    Digest u = HmacSha256(password, first);
    Digest out = u;
    BlockRounds block(password);
    for (uint32_t i = 1; i < rounds; ++i) {
        block.Mac(u.data());
        for (size_t j = 0; j < out.size(); ++j) out[j] ^= u[j];
    }
    return out;
}

std::string ToHex(std::string_view bytes) {
    static const char* kHex = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 15]);
    }
    return out;
}

std::string ToHex(const Digest& d) { return ToHex(View(d)); }

std::string RandomBytes(size_t n) {
    std::string out(n, '\0');
    std::ifstream f("/dev/urandom", std::ios::binary);
    if (f.read(out.data(), static_cast<std::streamsize>(n))) return out;
    std::random_device rd;   // fallback: the library's own source
    for (auto& c : out) c = static_cast<char>(rd() & 0xff);
    return out;
}

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace db
