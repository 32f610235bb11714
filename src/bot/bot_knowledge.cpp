// The knowledge view's names and the chat message queues.
#include "bot/bot_knowledge.h"

#include <cstring>

#include "bot/bot_manager.h"
#include "player/player_services.h"
#include "player/player_work.h"

namespace {
const char* const kNames[BOT_VAR_COUNT] = {
    "NULL", "EXIST_CP", "STAY_AT_CP", "STAY_AT_ENEMY_BASE", "STAY_AT_FRIEND_BASE", "STAY_AT_MACHINE",
    "FIND_FRIEND", "FIND_FRIEND_ALL", "FIND_FRIEND_EXHAUST", "FIND_ENEMY", "FIND_ENEMY_ALL", "FIND_ENEMY_EXHAUST",
    "FIND_REPAIRPOD", "FIND_VEHICLE", "FIND_GUNPOD", "ARMS_TYPE", "DANGER", "DEFENCE_BASE", "ATTACK_BASE",
    "EXHAUST", "SNIPEPOINT", "HIDEPOINT", "INSPECTPOINT", "DAMAGED", "POSSIBLE_TO_ATTACK", "REPAIR_ENABLE",
    "RESUPPLY_ENABLE", "RESPAWN", "FIND_DANGER_ITEM", "TUTORIAL", "REQUEST", "FIND_DANGER_ITEM_ALL",
    "FIND_PROFIT_ITEM", "FIND_PROFIT_ITEM_ALL", "FIND_EMITTER", "FIND_EMITTER_PLAYER", "FIND_EMITTER_SPRINKLER",
    "FIND_EMITTER_CRYSTAL", "FIND_ENEMY_LOSS", "STAY_AT_EMITTER", "TS_PHASE", "FIND_GATE", "STAY_AT_GATE",
    "FIND_DETECTOR", "STAY_AT_DETECTOR",
};
}  // namespace

const char* bot_var_name(int index) { return index >= 0 && index < BOT_VAR_COUNT ? kNames[index] : nullptr; }

int bot_var_index(const char* name) {
    if (!name) return -1;
    for (int i = 0; i < BOT_VAR_COUNT; ++i)
        if (std::strcmp(kNames[i], name) == 0) return i;
    return -1;
}

bool bot_chat_push(int key, BotWork* work, int sender, int value, int team_flag) {
    if (!work || key < 0 || key >= BOT_CHAT_KEYS) return false;
    BotChatMessageQueue& q = work->knowledge.queues[key];
    BotChatMessage& m = q.slot[q.next];
    m = BotChatMessage{};
    m.sender = sender;
    m.value = value;
    q.next = (q.next + 1) % BOT_CHAT_SLOTS;
    if (q.count < BOT_CHAT_SLOTS) ++q.count;   // a full queue drops its oldest message
    q.team_flag = team_flag;
    if (q.pushed < 65535) ++q.pushed;
    return true;
}

bool bot_chat_receive(int player, int key, int sender, int value, int team_flag) {
    for (int i = 0; i < BOT_POOL; ++i) {
        BotWork* w = bot_work_at(i);
        if (w && (w->flags & BOT_ASSIGNED) && w->player == player) return bot_chat_push(key, w, sender, value, team_flag);
    }
    return false;
}

const BotChatMessageQueue* bot_chat_queue(const BotWork* work, int key) {
    return work && key >= 0 && key < BOT_CHAT_KEYS ? &work->knowledge.queues[key] : nullptr;
}

void bot_knowledge_construct(BotKnowledge* k) {
    if (!k) return;
    for (int32_t& word : k->words) word = 0;
    for (void*& set : k->sets) set = nullptr;
    for (BotChatMessageQueue& q : k->queues) q = BotChatMessageQueue{};
    k->tail[0] = k->tail[1] = 0;
    k->tail_flag = 0;
    for (int i = 0; i < 3; ++i) k->tail_a[i] = k->tail_b[i] = 0.0f;
}

void bot_knowledge_destruct(BotKnowledge* k) {
    if (!k) return;
    for (BotChatMessageQueue& q : k->queues) q = BotChatMessageQueue{};
}
