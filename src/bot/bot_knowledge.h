// A bot's knowledge holder: the six knowledge sets (built by the knowledge code behind the
// bot logic seam) and one chat message queue per message key, through which communication
// messages addressed to the bot arrive. Lives as long as the bot pool.
#pragma once
#include <cstdint>

#include "bot/bot_view.h"

struct BotWork;
class BotNavi;
class BotKnowledgeBase;
struct BotKnowledgeSkillRow;

// The bot core's body words the knowledge sets test, kept on the bot's work record.
struct BotBodyWords {
    int32_t guard = 0;        // 0: the bot guards nothing
    int32_t mode = 0;         // the mode word (1 and 3 keep the attack target)
    int32_t sub_mode = 0;
    uint32_t mask = 0;        // players reported to the bot
    uint32_t area_flags = 0;  // the bot's area record (0x80 flagged area, 0x200 no co-operative dangers)
    uint32_t flags = 0;       // the flag word (bit 2, 0x10000000)
    uint32_t served = 0;      // players the bot has already helped
    int32_t profile = 0;
    bool hold = false;        // the bot core's global hold flag
    float counter_scale = 0.0f;
    float supply = 1.0f;
};

constexpr int BOT_CHAT_KEYS = 418;
constexpr int BOT_CHAT_SLOTS = 32;

struct BotChatMessage {
    int32_t force = 0;        // sent to the whole team or to everyone
    int32_t sender = 0;
    int32_t value = 0;
    float distance = 3.4028235e38f;   // squared, sender to the bot when posted; largest: empty slot
    uint32_t time = 0;        // bot frame counter when posted
    float where[3] = {};      // the sender's position
};

// A ring of 32 slots: head equal to tail is empty, so it holds at most 31 messages; a post
// into a full ring loses the oldest.
struct BotChatMessageQueue {
    BotChatMessage slot[BOT_CHAT_SLOTS];
    int32_t head = 0, tail = 0;
    int32_t owner = -1;       // the receiving bot's player
    int32_t word = 0;
    int32_t count() const { return (tail - head + BOT_CHAT_SLOTS) % BOT_CHAT_SLOTS; }
};

// A message taken up: the current order and a pending offer (condition variable 30 points
// at `request`, the form the bot core's request check and the scripts read: kind = message
// id, requester = sender, subject = value).
struct BotOrder {
    BotRequest request;
    uint8_t state = 0;
    int32_t id = 0;
    BotChatMessage message;
    int32_t word = 0;
};

struct BotKnowledge {
    BotWork* owner = nullptr;   // null when not an active bot record
    int32_t player = -1;
    BotNavi* navi = nullptr;
    int32_t rotation = 0;       // 0..5: the set updated besides the enemy set
    int32_t words[6] = {};
    // friend, enemy, danger, profit, tact, vehicle (owned by the knowledge code,
    // bot/knowledge/bot_knowledge_sets.h); a set whose allocation failed stays null
    BotKnowledgeBase* sets[6] = {};
    const BotKnowledgeSkillRow* skill = nullptr;
    BotChatMessageQueue queues[BOT_CHAT_KEYS];
    // Bit k: queue k may hold messages (set by every post, `bot_knowledge_post`; cleared when
    // an expiry or a pop of the order choice finds it empty), so the per-frame expiry and the
    // order choice read only those queues instead of all 418 (each a line of its own).
    uint64_t chat_live[(BOT_CHAT_KEYS + 63) / 64] = {};
    int32_t tail[2] = {};
    BotOrder current, pending;
    uint8_t tail_flag = 0;
    float tail_a[3] = {}, tail_b[3] = {};
};

// Clears the holder's words and builds its 418 empty queues; destruct empties them (the
// holder itself lives in the bot record).
void bot_knowledge_construct(BotKnowledge* knowledge);
void bot_knowledge_destruct(BotKnowledge* knowledge);

// Hands a message to the queue of `key` (`chat_queue_post`); false for no record or a key
// outside 0..417. Started or not, the bot keeps it. Messages for a bot's holder go through
// here or `bot_knowledge_post`: a queue posted to directly is seen neither by the per-frame
// expiry nor by the order choice (`chat_queue_pop_order`).
bool bot_chat_push(int key, BotWork* work, int sender, int value, int team_flag);
// The post itself at a given bot frame count: the queue's message and its live bit.
bool bot_knowledge_post(BotKnowledge* k, int key, int sender, int value, int force, uint32_t now);
// The queue operations at a given bot frame count (tests); the bot code uses the manager's.
bool chat_queue_post(BotChatMessageQueue* q, int sender, int value, int force, uint32_t now);
void chat_queue_expire(BotChatMessageQueue* q, uint32_t now);
bool chat_queue_pop(BotChatMessageQueue* q, BotChatMessage* out, uint32_t now);
// The holder's queue `id` popped into an order; false at once for a queue whose live bit
// is clear (it holds nothing).
bool chat_queue_pop_order(BotKnowledge* k, BotOrder* out, int id, uint32_t now);
// Whether queue `key` may hold messages (its live bit); false outside 0..417. Inline: the
// order choice asks it of about 90 queues a decision, nearly all of them empty.
inline bool chat_queue_live(const BotKnowledge* k, int key) {
    return k && key >= 0 && key < BOT_CHAT_KEYS && ((k->chat_live[key / 64] >> (key % 64)) & 1u);
}
void chat_queue_empty(BotChatMessageQueue* q, int owner);
// The entry the communication code calls for every bot a message addresses: the player
// index of the bot's robot instead of its record. False when that player has no bot.
bool bot_chat_receive(int player, int key, int sender, int value, int team_flag);
// The queue of a key, null outside 0..417.
const BotChatMessageQueue* bot_chat_queue(const BotWork* work, int key);
