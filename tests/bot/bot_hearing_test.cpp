// What the bots run here hear of the communication messages: a message to a player reaches
// that player's bot; one to the team or to everybody reaches the sender's team's bots or all
// of them, never the sender's own bot nor this cabinet's pilot's place; a bot another
// cabinet runs hears nothing here.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "bot_fixture.h"
#include "bot/bot_knowledge.h"
#include "bot/bot_manager.h"
#include "hud/msg_comm.h"

namespace {

class BotHearing : public BotCoreFixture {};

TEST_F(BotHearing, AMessageReachesTheBotsItIsFor) {
    BotWork* bots[8];
    for (int p = 0; p < 8; ++p) {
        bots[p] = bot(p);
        players.records[size_t(p)].bot_index = int(bots[p] - bot_work_at(0));  // a bot drives it
    }
    players.records[6].flags &= ~pflag::HERE;  // run by another cabinet
    set_local_player(1);                        // this cabinet's own place
    constexpr int kRow = 5;                     // a chat row heard at any distance
    constexpr int kSender = 2;                  // of team 0 (places 0..3)
    const struct {
        const char* what;
        int addressee;
        std::vector<int> hear;
        int force;
    } rows[] = {
        {"to player 3", 3, {3}, 0},
        {"to another cabinet's player", 6, {}, 0},
        {"to the sender's team", COMM_TO_TEAM, {0, 3}, 1},
        {"to everybody", COMM_TO_ALL, {0, 3, 4, 5, 7}, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        int before[8];
        for (int p = 0; p < 8; ++p) before[p] = bot_chat_queue(bots[p], kRow)->count();
        comm_notify_bots(r.addressee, kRow, kSender, 9);
        for (int p = 0; p < 8; ++p) {
            const BotChatMessageQueue* q = bot_chat_queue(bots[p], kRow);
            const bool hears = std::find(r.hear.begin(), r.hear.end(), p) != r.hear.end();
            ASSERT_EQ(q->count() - before[p], hears ? 1 : 0) << "place " << p;
            if (!hears) continue;
            const BotChatMessage& m = q->slot[(q->tail + BOT_CHAT_SLOTS - 1) % BOT_CHAT_SLOTS];
            EXPECT_EQ(m.sender, kSender);
            EXPECT_EQ(m.value, 9);
            EXPECT_EQ(m.force, r.force);
        }
    }
    set_local_player(-1);
}

}  // namespace
