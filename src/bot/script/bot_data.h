// The bot data file rom/bot/bot_data.bin: the action scripts' source texts, the planner's
// action and state tables, the lists of action and state ids each kind of bot may use and
// the profiles that pick those lists by role and level. Loaded once at start-up (one script
// state and one script action per script), kept for the life of the process.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class BotActionScript;
struct BotScriptState;

// A condition on one planning variable: op(variable, value), op 0..9 (bot_planner.h).
struct BotCondition {
    int32_t var = 0;
    uint32_t value = 0;
    int32_t op = 0;
};

struct BotDataAction {
    int32_t id = 0;       // the value plans store
    int32_t script = 0;   // index into the script table
    BotCondition pre, effect;
};

struct BotDataState {
    BotCondition cond, goal;
};

constexpr int BOT_ROLES = 4;
constexpr int BOT_PROFILE_LEVELS = 8;
// Profile words 1..32 name state sets, 33..64 action sets, by role * 8 + level.
using BotDataProfile = std::array<int32_t, 64>;

struct BotData {
    std::vector<std::string> scripts;
    std::vector<BotDataAction> actions;
    std::vector<std::vector<int32_t>> action_sets;   // ids without the closing 0
    std::vector<BotDataState> states;
    std::vector<std::vector<int32_t>> state_sets;
    std::vector<BotDataProfile> profiles;
    // Header words 0 and 1 (not read by the bots; the writer may fill them).
    uint32_t word0 = 0, word1 = 0;
};

// Limits of what the loader accepts.
constexpr uint32_t BOT_DATA_MAX_FILE = 16u << 20;
constexpr uint32_t BOT_DATA_MAX_SCRIPTS = 1024;
constexpr uint32_t BOT_DATA_MAX_ROWS = 4096;      // actions, states, sets, profiles each
constexpr uint32_t BOT_DATA_MAX_LIST = 4096;      // ids in one list
constexpr uint32_t BOT_DATA_MAX_SOURCE = 1u << 20;

// Parses a whole file image. False (with a reason) refuses the file whole: offsets, counts,
// ids, script and set indices, variable numbers and operators are all checked.
bool bot_data_parse(const uint8_t* data, size_t size, BotData* out, std::string* why);
// The file image of `data` (romtool's writer, tests).
std::vector<uint8_t> bot_data_write(const BotData& data);

// Start-up and teardown: loads ./rom/bot/bot_data.bin and makes one script state and one
// script action per script; a missing or refused file leaves the tables empty (logged).
void bot_data_load();
void bot_data_unload();
void bot_data_load_from(const char* path);   // another file (tests)
// Installs parsed data as if it had been loaded (tests, benchmark): unloads what was there.
void bot_data_install(BotData data);

// The loaded tables (empty when nothing is loaded) and the script objects of script i.
const BotData& bot_data();
int bot_script_count();
BotActionScript* bot_action_script(int index);   // null outside the table
BotScriptState* bot_script_state(int index);
