// A card read field by field, by name: what `cardrd --dump` prints and `cardrd --diff`
// compares, and what the tests decode a card with. Every value comes from the byte image at
// its offset; the secrets (launch code, access number, PIN, web identification) show only as
// "(set)" or "(none)".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "card/cardrec.h"

struct CardFile;

struct CardField {
    std::string name;   // "card_id", "materials[3]", "total_round[0]", ...
    std::string value;  // decimal, 0x... for flag words, "..." for text, hex digits for byte runs
};

// The record's fields in the record's order. The battle totals and play times carry the names
// the title server's End gives them (total_round[0..3], total_playtime, ...); nonzero bytes
// no field names show as "bytes[A..B]".
std::vector<CardField> card_record_fields(const CardRecord& rec);
// A card file: its id, serial word and block count, then each block's status and, when it
// decodes, its record's fields (the second block's names start "block[1].").
std::vector<CardField> card_file_fields(const CardFile& f);

struct CardFieldChange {
    std::string name, before, after;  // "(absent)" where one side has no such field
};
// The fields whose values differ, in the order of `after` (then those only `before` has).
std::vector<CardFieldChange> card_fields_diff(const std::vector<CardField>& before, const std::vector<CardField>& after);

const CardField* card_field_find(const std::vector<CardField>& fields, const std::string& name);
// A number field's value (decimal or 0x hex); `missing` for no such field or no number.
int64_t card_field_int(const std::vector<CardField>& fields, const std::string& name, int64_t missing = -1);
