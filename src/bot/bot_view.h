// What a bot knows, as its decisions read it: the 45 condition variables of the knowledge
// view, the knowledge entries the knowledge sets publish and the request record a chat
// message becomes. The knowledge sets fill the finding variables; the bot core's own
// sight step fills the rest.
#pragma once
#include <cstdint>

enum BotVar : int {
    BV_NULL, BV_EXIST_CP, BV_STAY_AT_CP, BV_STAY_AT_ENEMY_BASE, BV_STAY_AT_FRIEND_BASE, BV_STAY_AT_MACHINE,
    BV_FIND_FRIEND, BV_FIND_FRIEND_ALL, BV_FIND_FRIEND_EXHAUST, BV_FIND_ENEMY, BV_FIND_ENEMY_ALL,
    BV_FIND_ENEMY_EXHAUST, BV_FIND_REPAIRPOD, BV_FIND_VEHICLE, BV_FIND_GUNPOD, BV_ARMS_TYPE, BV_DANGER,
    BV_DEFENCE_BASE, BV_ATTACK_BASE, BV_EXHAUST, BV_SNIPEPOINT, BV_HIDEPOINT, BV_INSPECTPOINT, BV_DAMAGED,
    BV_POSSIBLE_TO_ATTACK, BV_REPAIR_ENABLE, BV_RESUPPLY_ENABLE, BV_RESPAWN, BV_FIND_DANGER_ITEM, BV_TUTORIAL,
    BV_REQUEST, BV_FIND_DANGER_ITEM_ALL, BV_FIND_PROFIT_ITEM, BV_FIND_PROFIT_ITEM_ALL, BV_FIND_EMITTER,
    BV_FIND_EMITTER_PLAYER, BV_FIND_EMITTER_SPRINKLER, BV_FIND_EMITTER_CRYSTAL, BV_FIND_ENEMY_LOSS,
    BV_STAY_AT_EMITTER, BV_TS_PHASE, BV_FIND_GATE, BV_STAY_AT_GATE, BV_FIND_DETECTOR, BV_STAY_AT_DETECTOR,
    BOT_VAR_COUNT
};
// The variable's name as the state selection's data spells it; null outside 0..44.
const char* bot_var_name(int index);
// The index of a name, -1 when it names no variable.
int bot_var_index(const char* name);

// One knowledge entry (friend, enemy, danger, profit and the rest). Fields a set does not
// use stay 0.
struct BotKnowEntry {
    int32_t valid = 0;
    int32_t player = -1;
    float position[3] = {};
    float life = 0.0f;
    int32_t stay = 0;        // ticks the entry has stayed where it is
    int32_t fire = 0;        // ticks the bot has fired at it
    uint32_t mark = 0;       // bit 2 armed against us, bit 5 threatening, bit 6 near its base, bit 8 in a point's area
    int32_t type = 0;        // danger entries: 0 item, 2 plant, 3 marker, 4 zako, 6 enemy object, 7 field object
    int32_t id = -1;
    int32_t state = 0;       // item entries
    int32_t kind = 0;
    uint8_t busy = 0;        // emitters and sniping points: in use
    // Lists of the behaviour library: machine nodes carry their team, danger nodes their
    // sub-type, profit and enemy-list entries a first and a second value.
    int32_t team = -1;
    int32_t sub = 0;
    float value = 0.0f, value2 = 0.0f;
    float facing[3] = {};    // sniping, hiding and inspection points
};
enum : uint32_t { BOT_MARK_ARMED = 0x4, BOT_MARK_THREAT = 0x20, BOT_MARK_NEAR_BASE = 0x40, BOT_MARK_IN_CP = 0x100 };

// A message that asks something of the bot (the "REQUEST" variable points at it).
struct BotRequest {
    uint8_t answered = 0;
    uint32_t kind = 0;        // the communication message kind
    int32_t requester = -1;   // player index
    int32_t subject = -1;     // control point, field object or player the request is about
    uint32_t wait_ticks = 0;  // kinds 75 and 76
    uint8_t carried_out = 0;  // a follow or cover call: the bot has come to the caller's side
};

// One condition variable. `arg` is the integer argument, `dist` the squared distance some
// variables carry, `entry` the record a finding variable found (an entry, a list's first
// entry, or the request).
struct BotCondVar {
    int32_t value = 0;
    int32_t arg = 0;
    float dist = 0.0f;
    const void* entry = nullptr;
};

struct BotKnowledgeView {
    BotCondVar var[BOT_VAR_COUNT];
    BotCondVar& operator[](int i) { return var[i]; }
    const BotCondVar& operator[](int i) const { return var[i]; }
    // A FIND_..._ALL variable's list: value entries from `entry`.
    const BotKnowEntry* list(int i) const { return static_cast<const BotKnowEntry*>(var[i].entry); }
    const BotKnowEntry* found(int i) const {
        return var[i].value ? static_cast<const BotKnowEntry*>(var[i].entry) : nullptr;
    }
    void drop(int i) { var[i] = BotCondVar{}; }
};
