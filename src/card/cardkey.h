// The keys of the card secrets, kept apart from the records they protect.
// - The PIN key keys the PIN digests of the save record and the short tags that stand for
//   card ids in logs. It comes from the operator's setting "CardSecret" (qvd.conf) when
//   set, else from a random key this cabinet makes once and keeps in its EEPROM (record
//   BACKUP_ID_CARD_KEY), never in the SRAM or on a card beside the digests.
// - The access-code key keys the cards' access codes, which every cabinet of a venue must
//   derive alike: from "CardSecret" when set, else from this cabinet's own random key
//   (logged once, so an operator knows to set one secret on every cabinet). A secret that
//   ships with the program is refused: no access code is computable from a card id alone.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr uint32_t BACKUP_ID_CARD_KEY = 0x00090016;
constexpr size_t CARD_KEY_BYTES = 32;

const uint8_t* card_pin_key();    // CARD_KEY_BYTES
const uint8_t* card_code_key();   // CARD_KEY_BYTES
// HMAC-SHA256 of data under one of the keys above, first `n` bytes (n <= 32).
void card_key_mac(const uint8_t* key, const void* data, size_t size, uint8_t* out, size_t n);
// A card id as it appears in logs: "#" and eight hexadecimal digits of a keyed hash.
std::string card_log_id(uint32_t card_id);
// Forgets the keys (tests; the next use reads the setting and the EEPROM again).
void card_keys_reset();
