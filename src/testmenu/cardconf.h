// The debug card file "card.conf": a developer's hand-made player record. Its keys name
// fields of the card record and of the player save record; CUSTOM writes the result to
// the card, SVD CUSTOM to save slot 0, ERROR re-writes the card with chosen faults.
// Built into debug-screen builds only: a release build never reads the file (it sits in
// a folder the venue file service can write) and these calls return false.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ConfigStore;

bool cardconf_apply_to_card();
bool cardconf_apply_to_save();
bool cardconf_apply_errors();
// Whether this build carries the forging commands at all.
bool cardconf_available();

// Applies a parsed store's keys to a record image (`save_record`: the 2260-byte save
// record, else the 1920-byte card record) in the fixed key order. Keys that are unknown,
// values that do not parse or do not fit their field, and list entries beyond a list's
// room are not written; each gives one line in `problems` (printed on the debug print by
// the commands). Returns the number of problems.
int cardconf_apply_store(ConfigStore* store, uint8_t* rec, size_t size, bool save_record,
                         std::vector<std::string>* problems);
