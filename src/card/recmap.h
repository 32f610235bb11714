// Where each field of the player save record sits in the card record and in the
// player data's stats block. The three are byte images with their own layouts; the
// conversions copy field by field, so bytes outside the fields are never touched.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PlayerSaveRecord;
struct CardRecord;
struct PlayerStats;

// The stats block mirrors the save record from this offset on.
constexpr size_t SAVE_STATS_BASE = 1204;
// The previous stats layout (the card record's, from its offset 1036).
constexpr size_t CARD_STATS_BASE = 1036;
constexpr size_t PREV_STATS_SIZE = 856;

// Every field both records hold, save record -> card record (cut to the card's room).
void recmap_save_to_card(const PlayerSaveRecord& save, CardRecord& card);
// Only the fields of save bytes [lo, hi) (e.g. the customise block at 276..1203).
void recmap_save_to_card_range(const PlayerSaveRecord& save, CardRecord& card, size_t lo, size_t hi);
// Card record -> save record; where the save record holds more elements than the
// card (materials, honors, events, owned items), the rest is left as it is.
void recmap_card_to_save(const CardRecord& card, PlayerSaveRecord& save);
// The names of the fields the card holds whose bytes differ between two card records, in
// the table's order (what a card write changed).
std::vector<std::string> recmap_card_fields_changed(const CardRecord& before, const CardRecord& after);
// The card's fields in the table's order (what a card dump names): `count` elements of
// `size` bytes, element i at card + i * step. False past the last.
struct RecmapCardField {
    const char* name;
    size_t card;
    size_t size, count, step;
};
bool recmap_card_field(size_t index, RecmapCardField* out);
// The save record's statistics fields <-> the stats block.
void recmap_save_to_stats(const PlayerSaveRecord& save, PlayerStats& stats);
void recmap_stats_to_save(const PlayerStats& stats, PlayerSaveRecord& save);
// Clears the 856 bytes of a previous-layout stats block and fills it from the stats
// block; false for a null argument.
bool recmap_stats_to_prev(const PlayerStats* stats, uint8_t* dest);
