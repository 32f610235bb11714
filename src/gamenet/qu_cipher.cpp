// Blowfish block function, key schedule and the CBC rules of the packet cipher.
#include "gamenet/qu_cipher.h"

#include <cstring>

#include "base/bytes.h"
#include "gamenet/qu_cipher_init.h"

namespace {

// Each byte of x, highest first, picks a word from its own S-box. Both additions wrap modulo 2^32,
// and the add, xor, add order is part of Blowfish.
inline uint32_t F(const QWS_CIPHER* c, uint32_t x) {
    return ((c->s[0][x >> 24] + c->s[1][(x >> 16) & 0xFF]) ^ c->s[2][(x >> 8) & 0xFF]) + c->s[3][x & 0xFF];
}

#define BF_ROUND(a, b, i) a ^= c->p[i]; b ^= F(c, a)

// The halves trade roles from round to round instead of being swapped. Crossing them on output (l
// = R, r = L) gives Blowfish's usual result.
inline void encrypt_words(const QWS_CIPHER* c, uint32_t& l, uint32_t& r) {
    uint32_t L = l;
    uint32_t R = r;
    BF_ROUND(L, R, 0); BF_ROUND(R, L, 1); BF_ROUND(L, R, 2); BF_ROUND(R, L, 3);
    BF_ROUND(L, R, 4); BF_ROUND(R, L, 5); BF_ROUND(L, R, 6); BF_ROUND(R, L, 7);
    BF_ROUND(L, R, 8); BF_ROUND(R, L, 9); BF_ROUND(L, R, 10); BF_ROUND(R, L, 11);
    BF_ROUND(L, R, 12); BF_ROUND(R, L, 13); BF_ROUND(L, R, 14); BF_ROUND(R, L, 15);
    L ^= c->p[16];
    R ^= c->p[17];
    l = R;
    r = L;
}

// The same rounds with the subkeys taken from 17 down to 0. The S-boxes need no inverse, because
// xoring the same F value twice cancels it.
inline void decrypt_words(const QWS_CIPHER* c, uint32_t& l, uint32_t& r) {
    uint32_t L = l;
    uint32_t R = r;
    BF_ROUND(L, R, 17); BF_ROUND(R, L, 16); BF_ROUND(L, R, 15); BF_ROUND(R, L, 14);
    BF_ROUND(L, R, 13); BF_ROUND(R, L, 12); BF_ROUND(L, R, 11); BF_ROUND(R, L, 10);
    BF_ROUND(L, R, 9); BF_ROUND(R, L, 8); BF_ROUND(L, R, 7); BF_ROUND(R, L, 6);
    BF_ROUND(L, R, 5); BF_ROUND(R, L, 4); BF_ROUND(L, R, 3); BF_ROUND(R, L, 2);
    L ^= c->p[1];
    R ^= c->p[0];
    l = R;
    r = L;
}

#undef BF_ROUND

}  // namespace

void quCipherSetKeyRaw(QWS_CIPHER* c, const uint8_t* key, int key_len, uint32_t iv_l, uint32_t iv_r) {
    c->iv_l = c->run_l = iv_l;
    c->iv_r = c->run_r = iv_r;
    std::memcpy(c->s, kBlowfishInitS, sizeof c->s);
    int k = 0;
    // The key bytes repeat until all 18 subkeys are mixed: a 5-byte key gives k0 k1 k2 k3, then k4
    // k0 k1 k2. A length of 0 or less leaves the initial P-array unchanged.
    for (int i = 0; i < 18; ++i) {
        uint32_t w = 0;
        for (int j = 0; j < 4; ++j) {
            w = (w << 8) | (key_len > 0 ? key[k] : 0);
            if (key_len > 0 && ++k >= key_len) k = 0;
        }
        c->p[i] = kBlowfishInitP[i] ^ w;
    }
    uint32_t l = 0;
    uint32_t r = 0;
    // Each encryption uses the subkeys already replaced, and l and r carry on into the S-box loop.
    // The order therefore decides the schedule: 9 blocks here and 512 below.
    for (int i = 0; i < 18; i += 2) {
        encrypt_words(c, l, r);
        c->p[i] = l;
        c->p[i + 1] = r;
    }
    for (int b = 0; b < 4; ++b) {
        for (int i = 0; i < 256; i += 2) {
            encrypt_words(c, l, r);
            c->s[b][i] = l;
            c->s[b][i + 1] = r;
        }
    }
}

bool quCipherSetKey(QWS_CIPHER_CONN* conn, const uint8_t rec[QU_KEY_RECORD_BYTES]) {
    int32_t len = int32_t(bytes::get_u32be(rec));
    // A record whose length lies outside the key bytes is refused rather than read past.
    if (len < 1 || len > QU_KEY_MAX) return false;
    // Set only after the length check, so a refused record leaves the connection as it was.
    conn->keyed |= 1;
    quCipherSetKeyRaw(&conn->ctx, rec + 12, len, bytes::get_u32be(rec + 4), bytes::get_u32be(rec + 8));
    return true;
}

void quCipherEncrypt(QWS_CIPHER* c, uint8_t* out, const uint8_t* in, size_t n, int cont) {
    // With cont 0 the chain restarts at the initial words; otherwise it goes on from the last
    // block of the previous call, in either direction.
    uint32_t cl = cont != 0 ? c->run_l : c->iv_l;
    uint32_t cr = cont != 0 ? c->run_r : c->iv_r;
    size_t left = n;
    while (left > 0) {
        uint32_t l = bytes::get_u32be(in);
        // For n = 12 the second block takes 4 input bytes and a zero half, and 16 bytes are
        // written.
        uint32_t r = left >= 8 ? bytes::get_u32be(in + 4) : 0;
        l ^= cl;
        r ^= cr;
        encrypt_words(c, l, r);
        bytes::put_u32be(out, l);
        bytes::put_u32be(out + 4, r);
        cl = l;
        cr = r;
        in += 8;
        out += 8;
        left = left >= 8 ? left - 8 : 0;
    }
    c->run_l = cl;
    c->run_r = cr;
}

void quCipherDecrypt(QWS_CIPHER* c, uint8_t* out, const uint8_t* in, size_t n, int cont) {
    uint32_t cl = cont != 0 ? c->run_l : c->iv_l;
    uint32_t cr = cont != 0 ? c->run_r : c->iv_r;
    size_t left = n;
    while (left > 0) {
        // The cipher words are kept because they chain into the next block, even when out
        // overwrites in.
        uint32_t l0 = bytes::get_u32be(in);
        uint32_t r0 = bytes::get_u32be(in + 4);
        uint32_t l = l0;
        uint32_t r = r0;
        decrypt_words(c, l, r);
        l ^= cl;
        r ^= cr;
        bytes::put_u32be(out, l);
        // A trailing half block is deciphered whole, but its second half is not written.
        if (left >= 8) bytes::put_u32be(out + 4, r);
        cl = l0;
        cr = r0;
        in += 8;
        out += 8;
        left = left >= 8 ? left - 8 : 0;
    }
    c->run_l = cl;
    c->run_r = cr;
}

void quCipherBlock(const QWS_CIPHER* c, const uint32_t in[2], uint32_t out[2]) {
    uint32_t l = in[0];
    uint32_t r = in[1];
    encrypt_words(c, l, r);
    out[0] = l;
    out[1] = r;
}

void quCipherBlockDecrypt(const QWS_CIPHER* c, const uint32_t in[2], uint32_t out[2]) {
    uint32_t l = in[0];
    uint32_t r = in[1];
    decrypt_words(c, l, r);
    out[0] = l;
    out[1] = r;
}
