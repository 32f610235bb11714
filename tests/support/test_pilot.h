// A card's player data in the real card module, loaded the way a card entry loads it: a
// save record of the card made by the record writers, put into save slot 0 and loaded from
// there. Tests then set the fields they need in the record it returns (the card module's
// current player). Unload puts the guest record back and empties the slot.
//   TestPilot pilot;              // or test_pilot_load() ... test_pilot_unload()
//   pilot.pd.game_points = 40.0f;
#pragma once
#include <cstdint>

struct PlayerData;

PlayerData& test_pilot_load(uint32_t card_id = 1001, const char* name = "PILOT");
void test_pilot_unload();
// Makes the loaded pilot the current player again (on) or puts the player without a card in
// its place (off); the pilot's record keeps every field the test set.
void test_pilot_set_loaded(bool on);

// Loaded for the length of a scope.
class TestPilot {
public:
    explicit TestPilot(uint32_t card_id = 1001, const char* name = "PILOT") : pd(test_pilot_load(card_id, name)) {}
    ~TestPilot() { test_pilot_unload(); }
    TestPilot(const TestPilot&) = delete;
    TestPilot& operator=(const TestPilot&) = delete;
    PlayerData& pd;
};
