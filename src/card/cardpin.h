// Card PINs and access codes. The PIN that comes with a card (the title server's answer)
// is kept only as a salted slow digest (PBKDF2-HMAC-SHA256 over the cabinet's PIN key, the
// PIN and the card id), in memory, for the PIN entry's time: no record on disk holds
// anything made from it. It is compared in constant time; wrong tries are counted per card
// in SRAM, so removing the card does not reset them. Entered digits are wiped by every check. Access
// codes are ours: 20 decimal digits from the card id under the access-code key
// (card/cardkey.h), masked to the last four in logs (base/log_redact.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct PlayerSaveRecord;

constexpr int PIN_MAX_TRIES = 4;  // the keypad's wrong-PIN notice counts down from four
constexpr uint32_t BACKUP_ID_PIN_GUARD = 0x00090012;

enum class PinResult : uint8_t { Ok, Wrong, Locked, NoPin };

// Holds the digest of a four-digit PIN (0 = no PIN) for the card's PIN entry, in memory
// (replacing any earlier one); the record only gets its try count (and loses any digest an
// older build left in it).
bool card_store_pin(PlayerSaveRecord& rec, uint32_t card_id, int pin);
// True while a PIN other than 0 is held for the entry.
bool card_has_pin(const PlayerSaveRecord& rec);
// Checks four entered digits (each 0..9) against the PIN held for this card; the digits
// are zeroed whatever the answer. Counts a wrong try (SRAM and record); a right one
// clears the count. Locked once PIN_MAX_TRIES wrong tries are counted. The right PIN or
// the lock ends the entry (the digest is wiped); with none held for the card: Wrong.
PinResult card_check_pin(PlayerSaveRecord& rec, uint32_t card_id, int digits[4]);
int card_pin_tries(uint32_t card_id);
// Wipes the PIN held for the entry (the card leaves; tests).
void card_pin_forget();
int card_pin_tries_left(uint32_t card_id);
void card_pin_unlock(uint32_t card_id);   // operator or title server clears the count

// 20-digit access code of a card id; 0 when made (out empty otherwise).
int card_make_access_code(uint32_t id, char (&out)[21]);
// 0 and the card id when the code is well formed and its check digits agree, else 2.
int card_access_code_check(const char* code, uint32_t& id_out);
