// The knowledge view's names and the chat message queues.
#include "bot/bot_knowledge.h"

#include <cstring>

#include "bot/bot_manager.h"
#include "player/player.h"
#include "player/player_work.h"
#include "base/mat.h"

namespace {
// Looks up condition variable names and runs a bot's message rings. A message comes in by player
// index, is matched to a pool record, marks its queue live and lands in the ring with its sender's
// distance and tick. Taking one up tests the live bit, drops stale messages from the head and
// turns the oldest one left into an order.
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

// Exact, case-sensitive search; the position in the table is the answer, so "REQUEST" gives 30 and
// reordering the names would renumber the variables.
int bot_var_index(const char* name) {
    if (!name) return -1;
    for (int i = 0; i < BOT_VAR_COUNT; ++i)
        if (std::strcmp(kNames[i], name) == 0) return i;
    return -1;
}

namespace {
constexpr float kEmpty = 3.4028235e38f;
// Leaves `out` untouched on failure; chat_queue_post passes zeroed arrays, so a player without a
// position counts as standing at the origin.
bool position_of(int player, float out[3]) {
    Vec3 p{};
    if (player < 0 || !get_player_position(player, p)) return false;
    out[0] = p.x, out[1] = p.y, out[2] = p.z;
    return true;
}
}  // namespace

void chat_queue_empty(BotChatMessageQueue* q, int owner) {
    if (!q) return;
    *q = BotChatMessageQueue{};
    q->owner = owner;
}

bool chat_queue_post(BotChatMessageQueue* q, int sender, int value, int force, uint32_t now) {
    if (!q) return false;
    float from[3] = {}, to[3] = {};
    position_of(sender, from);
    position_of(q->owner, to);
    const float d[3] = {from[0] - to[0], from[1] - to[1], from[2] - to[2]};
    const float d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    BotChatMessage& m = q->slot[q->tail];
    // A freed slot holds the largest float, so a sender at any ordinary distance fills it. After
    // an overflow the slot still holds the dropped message, and then only a nearer sender or a
    // forced post replaces it.
    if (m.distance > d2 || force == 1) {
        m.force = force;
        m.sender = sender;
        m.value = value;
        m.distance = d2;
        m.time = now;
        for (int i = 0; i < 3; ++i) m.where[i] = from[i];
    }
    q->tail = (q->tail + 1) % BOT_CHAT_SLOTS;
    // With head 5 and tail 4 the ring holds 31 messages; a post moves tail to 5, so head steps to
    // 6 and the count stays 31 instead of reading as empty.
    if (q->tail == q->head) q->head = (q->head + 1) % BOT_CHAT_SLOTS;   // the oldest is lost
    return true;
}

void chat_queue_expire(BotChatMessageQueue* q, uint32_t now) {
    if (!q) return;
    while (q->head != q->tail) {
        BotChatMessage& m = q->slot[q->head];
        uint32_t age = now - m.time;
        if (now < m.time) age -= 1;
        // Posted at tick 1000, a message survives tick 1300 and goes at 1301. Posts come in tick
        // order, so the search can stop at the first fresh one.
        if (age <= 300) break;
        m.distance = kEmpty;
        q->head = (q->head + 1) % BOT_CHAT_SLOTS;
    }
}

bool chat_queue_pop(BotChatMessageQueue* q, BotChatMessage* out, uint32_t now) {
    if (!q || q->head == q->tail) return false;
    chat_queue_expire(q, now);
    // Tested again because the expiry may just have emptied the ring.
    if (q->head == q->tail) return false;
    BotChatMessage& m = q->slot[q->head];
    if (out) *out = m;
    m.distance = kEmpty;
    q->head = (q->head + 1) % BOT_CHAT_SLOTS;
    return true;
}

bool chat_queue_pop_order(BotKnowledge* k, BotOrder* out, int id, uint32_t now) {
    // Also bounds `id`, so the indexing below relies on this test coming first.
    if (!chat_queue_live(k, id)) return false;
    BotChatMessageQueue& q = k->queues[id];
    BotChatMessage m;
    const bool got = chat_queue_pop(&q, &m, now);
    // Done before the result is looked at, so a queue that expiry alone emptied loses its bit too.
    if (q.head == q.tail) k->chat_live[id / 64] &= ~(uint64_t(1) << (id % 64));
    if (!got) return false;
    if (out) {
        out->state = 0;
        out->id = id;
        out->message = m;
        out->word = 0;
        out->request = BotRequest{};
        out->request.kind = uint32_t(id);
        out->request.requester = m.sender;
        out->request.subject = m.value;
    }
    return true;
}

bool bot_knowledge_post(BotKnowledge* k, int key, int sender, int value, int force, uint32_t now) {
    if (!k || key < 0 || key >= BOT_CHAT_KEYS) return false;
    // Key 130, for example, is bit 2 of word 2.
    k->chat_live[key / 64] |= uint64_t(1) << (key % 64);
    return chat_queue_post(&k->queues[key], sender, value, force, now);
}

bool bot_chat_push(int key, BotWork* work, int sender, int value, int team_flag) {
    if (!work || key < 0 || key >= BOT_CHAT_KEYS) return false;
    BotChatMessageQueue& q = work->knowledge.queues[key];
    // Queues are constructed with owner -1; the post needs the real player to measure the sender's
    // distance.
    if (q.owner < 0) q.owner = work->player;
    return bot_knowledge_post(&work->knowledge, key, sender, value, team_flag ? 1 : 0, bot_manager_tick());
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

// Nulls the set pointers without deleting anything, so it must run before the sets are built. The
// owner, player, navi, rotation and skill fields are left as they are.
void bot_knowledge_construct(BotKnowledge* k) {
    if (!k) return;
    for (int32_t& word : k->words) word = 0;
    for (BotKnowledgeBase*& set : k->sets) set = nullptr;
    for (BotChatMessageQueue& q : k->queues) chat_queue_empty(&q, -1);
    for (uint64_t& word : k->chat_live) word = 0;
    k->current = k->pending = BotOrder{};
    k->tail[0] = k->tail[1] = 0;
    k->tail_flag = 0;
    for (int i = 0; i < 3; ++i) k->tail_a[i] = k->tail_b[i] = 0.0f;
}

void bot_knowledge_destruct(BotKnowledge* k) {
    if (!k) return;
    for (BotChatMessageQueue& q : k->queues) q = BotChatMessageQueue{};
}
