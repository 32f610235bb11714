// Text dumps of the card record and the player save record, and the field-by-field
// comparison of a card's two data blocks, for developers (through dbg_print). Every
// field is read from the byte image at its offset. The PIN (user.security_code)
// prints as "****" when set; the access code and the identification block are never
// printed.
#pragma once
#include "card/cardrec.h"

void card_form_dump(const CardRecord& rec);
void card_form_v1_dump(const CardRecord& rec);
void save_form_dump(const PlayerSaveRecord& rec);
void card_record_compare(const CardRecord& left, const CardRecord& right);

// dump_kind: 1 reads block 0 with the version-1 layout, 0 and 2 the current one.
// Prints nothing (false) without a card task or a block read.
bool cardtest_dump_block(int dump_kind);
bool cardtest_dump_save_slot();
// Only with exactly two blocks read; false (and nothing printed) otherwise.
bool cardtest_compare_blocks();

// Packed time word (year-2000 in bits 26..31, month-1 22..25, day 17..21, hour
// 12..16, minute 6..11, second 0..5) as "yy/mm/dd-hh:mm:ss".
void card_time_text(uint32_t w, char (&out)[24]);
