// PIN digests and tries, access codes.
#include "card/cardpin.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>

#include "base/bytes.h"
#include "base/crc32.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "card/cardkey.h"
#include "card/cardrec.h"
#include "kulib/kulib.h"

using namespace bytes;

namespace {

constexpr int kIterations = 20000;
constexpr int kGuardEntries = 16;
constexpr size_t kGuardSize = 4 + kGuardEntries * 8;

constexpr size_t kSalt = cardofs::SAVE_PIN_SALT_LEN, kHash = cardofs::SAVE_PIN_HASH_LEN;

// The cabinet's PIN key is part of the password: without it a digest read from a record
// gives no offline search over the 10,000 PINs.
bool digest(uint32_t card_id, int pin, const uint8_t* salt, uint8_t out[kHash]) {
    uint8_t pw[CARD_KEY_BYTES + 8];
    std::memcpy(pw, card_pin_key(), CARD_KEY_BYTES);
    put_u32le(pw + CARD_KEY_BYTES, uint32_t(pin));
    put_u32le(pw + CARD_KEY_BYTES + 4, card_id);
    int ok = PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(pw), sizeof pw, salt, int(kSalt), kIterations, EVP_sha256(), int(kHash), out);
    OPENSSL_cleanse(pw, sizeof pw);
    return ok == 1;
}

// SRAM table of wrong tries: {card id, tries} by card, oldest replaced.
struct Guard {
    uint8_t b[kGuardSize] = {};
    void load() {
        size_t size = 0;
        if (ku_sram_read(BACKUP_ID_PIN_GUARD, b, sizeof b, &size) != 0 || size != sizeof b ||
            get_u32le(b) != calc_crc32(int64_t(sizeof b - 4), b + 4))
            std::memset(b, 0, sizeof b);
    }
    void save() {
        put_u32le(b, calc_crc32(int64_t(sizeof b - 4), b + 4));
        if (ku_sram_write(BACKUP_ID_PIN_GUARD, b, sizeof b) != 0) log_print(LOG_SEV_ERROR, "card: PIN guard not written\n");
    }
    uint8_t* find(uint32_t id) {
        for (int i = 0; i < kGuardEntries; ++i) {
            uint8_t* e = b + 4 + 8 * i;
            if (get_u32le(e + 4) && get_u32le(e) == id) return e;
        }
        return nullptr;
    }
    int tries(uint32_t id) {
        uint8_t* e = find(id);
        return e ? int(get_u32le(e + 4)) : 0;
    }
    void set(uint32_t id, int n) {
        uint8_t* e = find(id);
        if (!e && n > 0) {
            // A free entry, else the first one (entries move down to keep age order).
            for (int i = 0; i < kGuardEntries && !e; ++i)
                if (!get_u32le(b + 4 + 8 * i + 4)) e = b + 4 + 8 * i;
            if (!e) {
                std::memmove(b + 4, b + 12, (kGuardEntries - 1) * 8);
                e = b + 4 + 8 * (kGuardEntries - 1);
            }
        }
        if (!e) return;
        put_u32le(e, id);
        put_u32le(e + 4, uint32_t(n));
        save();
    }
};

void wipe(int digits[4]) { OPENSSL_cleanse(digits, sizeof(int) * 4); }

// What the PIN entry's check needs, in memory only and for the entry's time: the card the
// PIN came with (from the title server's answer) and its salted digest. No record on disk
// (card, SRAM, the pending save) holds anything made from the PIN, so a copy of the
// storage root gives no offline search over the 10,000 PINs.
struct PinEntry {
    bool held = false;
    bool has_pin = false;
    uint32_t card_id = 0;
    uint8_t salt[kSalt] = {};
    uint8_t hash[kHash] = {};
};
PinEntry g_entry;

void forget_entry() {
    OPENSSL_cleanse(&g_entry, sizeof g_entry);
    g_entry = PinEntry{};
}

// A record from an older build may still carry a digest: it is dropped whenever the
// record is handled here, so the next write of the record clears it on disk too.
void clear_record_pin(PlayerSaveRecord& rec) {
    std::memset(rec.b + cardofs::SAVE_PIN_SALT, 0, kSalt + kHash);
    rec.b[cardofs::SAVE_PIN_FLAGS] = 0;
}

// The access code's first half: the card id through a keyed four-round Feistel
// permutation of its two 16-bit halves (invertible with the key only); its second half:
// a keyed check word of the id. Neither can be made from the card id without the key.
uint16_t round_word(int round, uint16_t half) {
    uint8_t in[8];
    std::memcpy(in, "acr", 3);
    in[3] = uint8_t(round);
    put_u32le(in + 4, half);
    uint8_t h[2];
    card_key_mac(card_code_key(), in, sizeof in, h, sizeof h);
    return uint16_t(h[0] | (h[1] << 8));
}
uint32_t mix(uint32_t x) {
    uint16_t l = uint16_t(x >> 16), r = uint16_t(x);
    for (int i = 0; i < 4; ++i) {
        const uint16_t t = uint16_t(l ^ round_word(i, r));
        l = r;
        r = t;
    }
    return (uint32_t(l) << 16) | r;
}
uint32_t unmix(uint32_t x) {
    uint16_t l = uint16_t(x >> 16), r = uint16_t(x);
    for (int i = 3; i >= 0; --i) {
        const uint16_t t = uint16_t(r ^ round_word(i, l));
        r = l;
        l = t;
    }
    return (uint32_t(l) << 16) | r;
}
uint32_t check_word(uint32_t id) {
    uint8_t in[8];
    std::memcpy(in, "acc", 4);
    put_u32le(in + 4, id);
    uint8_t h[4];
    card_key_mac(card_code_key(), in, sizeof in, h, sizeof h);
    return get_u32le(h);
}

}  // namespace

bool card_store_pin(PlayerSaveRecord& rec, uint32_t card_id, int pin) {
    clear_record_pin(rec);
    forget_entry();
    if (pin < 0 || pin > 9999) return false;
    g_entry.card_id = card_id;
    if (pin != 0) {
        if (RAND_bytes(g_entry.salt, sizeof g_entry.salt) != 1 || !digest(card_id, pin, g_entry.salt, g_entry.hash)) {
            forget_entry();
            return false;
        }
        g_entry.has_pin = true;
    }
    g_entry.held = true;
    Guard g;
    g.load();
    rec.b[cardofs::SAVE_PIN_TRIES] = uint8_t(g.tries(card_id));
    save_record_seal(rec);
    return true;
}

bool card_has_pin(const PlayerSaveRecord&) { return g_entry.held && g_entry.has_pin; }

void card_pin_forget() { forget_entry(); }

PinResult card_check_pin(PlayerSaveRecord& rec, uint32_t card_id, int digits[4]) {
    int pin = 0;
    bool well_formed = digits != nullptr;
    for (int i = 0; well_formed && i < 4; ++i) {
        if (digits[i] < 0 || digits[i] > 9) well_formed = false;
        else pin = pin * 10 + digits[i];
    }
    if (digits) wipe(digits);
    clear_record_pin(rec);
    Guard g;
    g.load();
    int tries = g.tries(card_id);
    if (tries >= PIN_MAX_TRIES) {
        pin = 0;
        forget_entry();
        return PinResult::Locked;
    }
    // No PIN held for this card (none came with it, or its entry is over): nothing to
    // compare with, so nothing passes. Card PIN 0: any four digits pass.
    if (!g_entry.held || g_entry.card_id != card_id) { pin = 0; return PinResult::Wrong; }
    if (!g_entry.has_pin) { pin = 0; return well_formed ? PinResult::NoPin : PinResult::Wrong; }
    uint8_t h[kHash] = {};
    bool match = well_formed && digest(card_id, pin, g_entry.salt, h) && CRYPTO_memcmp(h, g_entry.hash, kHash) == 0;
    OPENSSL_cleanse(h, sizeof h);
    OPENSSL_cleanse(&pin, sizeof pin);
    tries = match ? 0 : tries + 1;
    g.set(card_id, tries);
    rec.b[cardofs::SAVE_PIN_TRIES] = uint8_t(tries);
    save_record_seal(rec);
    // The entry ends with the right PIN or the lock: its digest goes with it.
    if (match || tries >= PIN_MAX_TRIES) forget_entry();
    if (match) return PinResult::Ok;
    log_print(LOG_SEV_NOTICE, "card %s: wrong PIN (%d of %d)\n", card_log_id(card_id).c_str(), tries, PIN_MAX_TRIES);
    return tries >= PIN_MAX_TRIES ? PinResult::Locked : PinResult::Wrong;
}

int card_pin_tries(uint32_t card_id) {
    Guard g;
    g.load();
    return g.tries(card_id);
}

int card_pin_tries_left(uint32_t card_id) {
    int left = PIN_MAX_TRIES - card_pin_tries(card_id);
    return left > 0 ? left : 0;
}

void card_pin_unlock(uint32_t card_id) {
    Guard g;
    g.load();
    g.set(card_id, 0);
}

int card_make_access_code(uint32_t id, char (&out)[21]) {
    // Ten digits of the mixed id, then ten of a check word over the id.
    int n = std::snprintf(out, sizeof out, "%010u%010u", unsigned(mix(id)), unsigned(check_word(id)));
    if (n != 20) { out[0] = 0; return 1; }
    return 0;
}

int card_access_code_check(const char* code, uint32_t& id_out) {
    if (!code || strnlen(code, 21) != 20) return 2;
    uint64_t a = 0, c = 0;
    for (int i = 0; i < 20; ++i) {
        if (code[i] < '0' || code[i] > '9') return 2;
        (i < 10 ? a : c) = (i < 10 ? a : c) * 10 + uint64_t(code[i] - '0');
    }
    if (a > 0xFFFFFFFFull || c > 0xFFFFFFFFull) return 2;
    uint32_t id = unmix(uint32_t(a));
    if (check_word(id) != uint32_t(c)) return 2;
    id_out = id;
    return 0;
}
