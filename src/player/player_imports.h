// The player module's imports. The player records stand in the battle layer; what they tell
// the front end above them or ask of it goes through here: the tutorial hears of the events
// its goals count and says whether it holds the exclusive conquest back, the battle hints
// hear of the weapons this cabinet's pilot uses, and customise names a player's robot parts,
// arms load-out and assembly. Defaults: no tutorial (nothing held back), no hints, a robot
// without parts, four empty slots and a reset assembly. Start-up puts the real ones in
// (player_install.cpp). Tests replace the load-out and the weapon hint
// (tests/support/scoped_imports.h).
#pragma once
#include <cstdint>

struct ArmsLoadout;
struct RobotAssembly;

// The tutorial's event bits of a plant captured and of the pilot's dash (the start-up checks
// them against the tutorial's).
constexpr uint32_t kTutorialPlantEvent = 0x800;
constexpr uint32_t kTutorialDashEvent = 0x1;

struct PlayerImports {
    void (*tutorial_note_event)(uint32_t bit, int player);
    bool (*tutorial_query)(int kind);
    bool (*hint_weapon_used)(int32_t arms_kind);
    // The four customise part pairs (head, body, arms, legs) a player's model is built from,
    // and the load-out of its arms unit; false when customise names none.
    bool (*robot_parts)(int player, uint16_t items[4][2]);
    bool (*robot_loadout)(int player, ArmsLoadout& out);
    // The robot's assembly built from the same customisation; false when customise builds
    // none (the record keeps a reset one).
    bool (*robot_assembly)(int player, RobotAssembly* out);
};

PlayerImports& player_imports();

// Start-up (player_install.cpp): the real functions, and the check of each entry.
class ImportsRows;
void player_imports_check(ImportsRows& rows);
