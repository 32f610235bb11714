// Conversions between the title server's card record (MvrCard) and the two stored
// records that hold the same data: the player save record (2260 bytes, backup memory)
// and the card record (1920 bytes, on the IC card). Both are little-endian byte images
// here; there is no conversion from the card record to MvrCard.
#pragma once
#include <cstddef>
#include <cstdint>

class MvrCard;

constexpr size_t CARDCONV_SAVE_BYTES = 2260;
constexpr size_t CARDCONV_CARD_BYTES = 1920;

// Fills every MvrCard field from the save record (values widened; base64 blocks).
void cardconv_save_to_mvr(const uint8_t* save, MvrCard* out);
// Stores the MvrCard fields into the save record (values cut to their widths).
void cardconv_mvr_to_save(const MvrCard& in, uint8_t* save);
// Zeroes the card record, then stores the MvrCard fields into it.
void cardconv_mvr_to_card(const MvrCard& in, uint8_t* card);
// The game-version field and the load time after a receive. A load-time text that does
// not parse leaves the stored time as it was. The card record has no load time to set
// here (pass null).
void cardconv_store_version_and_load_time(uint8_t* record, uint32_t version_index, const char* load_time_text);
