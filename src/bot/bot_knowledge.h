// A bot's knowledge holder: the six knowledge sets (built by the knowledge code behind the
// bot logic seam) and one chat message queue per message key, through which communication
// messages addressed to the bot arrive. Lives as long as the bot pool.
#pragma once
#include <cstdint>

struct BotWork;

constexpr int BOT_CHAT_KEYS = 418;
constexpr int BOT_CHAT_SLOTS = 32;

struct BotChatMessage {
    int32_t sender = 0;
    int32_t value = 0;
    float distance = 3.4028235e38f;   // no distance yet
    float where[3] = {};
};

struct BotChatMessageQueue {
    BotChatMessage slot[BOT_CHAT_SLOTS];
    int32_t count = 0;       // messages held, at most BOT_CHAT_SLOTS
    int32_t next = 0;        // slot the next message goes to (the oldest once full)
    int32_t team_flag = 0;   // of the last message
    int32_t pushed = 0;      // messages ever pushed (stops at 65535)
};

struct BotKnowledge {
    int32_t words[6] = {};
    void* sets[6] = {};      // friend, enemy, danger, profit, tactics, vehicle (owned by the knowledge code)
    BotChatMessageQueue queues[BOT_CHAT_KEYS];
    int32_t tail[2] = {};
    uint8_t tail_flag = 0;
    float tail_a[3] = {}, tail_b[3] = {};
};

// Clears the holder's words and builds its 418 empty queues; destruct empties them (the
// holder itself lives in the bot record).
void bot_knowledge_construct(BotKnowledge* knowledge);
void bot_knowledge_destruct(BotKnowledge* knowledge);

// Hands a message to the queue of `key`; false for no record or a key outside 0..417.
// Started or not, the bot keeps it.
bool bot_chat_push(int key, BotWork* work, int sender, int value, int team_flag);
// The entry the communication code calls for every bot a message addresses: the player
// index of the bot's robot instead of its record. False when that player has no bot.
bool bot_chat_receive(int player, int key, int sender, int value, int team_flag);
// The queue of a key, null outside 0..417.
const BotChatMessageQueue* bot_chat_queue(const BotWork* work, int key);
