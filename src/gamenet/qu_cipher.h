// Packet cipher: Blowfish in cipher-block-chaining mode over 32-bit half blocks read
// big-endian. A trailing half block is completed with a zero half, so the output of
// a body whose length is not a multiple of 8 is 4 bytes longer; the receiver drops
// those 4 bytes from the length before deciphering and gets the exact input back.
#pragma once
#include <cstddef>
#include <cstdint>

struct QWS_CIPHER {
    uint32_t p[18];
    uint32_t s[4][256];
    uint32_t iv_l, iv_r;
    uint32_t run_l, run_r;
};

constexpr int QU_KEY_RECORD_BYTES = 64;
constexpr int QU_KEY_MAX = 52;

// Key record: i32 key length (at most 52; read big-endian like the chaining words),
// two big-endian chaining words, then the key bytes.
struct QWS_CIPHER_CONN {
    uint32_t keyed;  // bit 0: the connection's cipher is keyed
    QWS_CIPHER ctx;
};

// Keys a connection's cipher from a 64-byte key record; false for a bad key length.
bool quCipherSetKey(QWS_CIPHER_CONN* conn, const uint8_t record[QU_KEY_RECORD_BYTES]);
void quCipherSetKeyRaw(QWS_CIPHER* ctx, const uint8_t* key, int key_len, uint32_t iv_l, uint32_t iv_r);
// Length n is a multiple of 4; the output needs room for n rounded up to 8.
void quCipherEncrypt(QWS_CIPHER* ctx, uint8_t* out, const uint8_t* in, size_t n, int cont);
// Reads whole 8-byte blocks; writes exactly n bytes.
void quCipherDecrypt(QWS_CIPHER* ctx, uint8_t* out, const uint8_t* in, size_t n, int cont);
void quCipherBlock(const QWS_CIPHER* ctx, const uint32_t in[2], uint32_t out[2]);
void quCipherBlockDecrypt(const QWS_CIPHER* ctx, const uint32_t in[2], uint32_t out[2]);
