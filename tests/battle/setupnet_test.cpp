// The battle set-up's exchanges with the game server through the real session task: a
// stand-in sender takes what the session sends to the game server, and the set-up receiver
// takes the game server's forms as the session would hand them on.
#include <gtest/gtest.h>

#include <vector>

#include "base/task.h"
#include "battle/setupnet.h"
#include "card/opsetting.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "fakes/default_gen_param.h"
#include "gamenet/game_setup.h"
#include "gamenet/lifecycle.h"
#include "gamenet/net_sender.h"
#include "gamenet/net_session.h"
#include "gamenet/network_task.h"
#include "netform/forms.h"
#include "netform/receiver.h"

namespace {

// The only sender of the session: connected to the game server, it keeps the kinds sent.
struct KindSender : SenderIF {
    uint32_t spid = 0x10000007;
    std::vector<int> sent;
    int request_server = -1;  // the game server a status request names
    bool is_gs_connected() override { return true; }
    bool is_room_creator() override { return false; }
    bool is_gs_lost() override { return false; }
    bool join_distributor() override { return true; }
    bool disconnect() override { return true; }
    void close_all(int) override {}
    uint32_t own_spid() override { return spid; }
    bool send_to_peer(int, AbstractNetForm& f) override {
        sent.push_back(f.kind());
        if (f.kind() == NetForm_GameServerRequest::KIND)
            request_server = static_cast<NetForm_GameServerRequest&>(f).param16;
        return true;
    }
};

// The game server's station, as the session's transport names it.
const NetSource kServer(-3, 0x10000001);

class SetupNetTest : public ::testing::Test {
protected:
    void SetUp() override {
        load_default_gen_param();
        setup_init();
        game_flow_reset();
        task_system_init();
        operator_settings().startup_mode = 0;  // the network not started: no client of its own
        operator_settings().ifno = 1;
        net_session_task_open();
        task = net_get_task();
        ASSERT_NE(task, nullptr);
        sender = new KindSender();  // the task owns its senders
        task->senders.push_front(sender);
        task->svr.state = 2;  // in a battle session
        battle_setup().setup_receiver = &receiver;
    }
    void TearDown() override {
        battle_setup().setup_receiver = nullptr;
        close_all_tasks();
        operator_settings() = saved;
    }
    // A form of the game server for the set-up receiver.
    template <class F>
    void from_server(F f) {
        f.hdr_flag = kNetFlagReliable | kNetFlagServer;
        net_dispatch_form(0, kServer, f);
    }
    const OperatorSetting saved = operator_settings();
    NetworkTask* task = nullptr;
    KindSender* sender = nullptr;
    NetGameSetupImpl receiver;
};
}  // namespace

TEST_F(SetupNetTest, RuleFormsSentUnlessOffline) {
    battle_setup().rule.stages[0] = 7;
    setup_send_rule_forms();
    // The rule, the option, and this cabinet's entry (the player module's game-in).
    EXPECT_EQ(sender->sent, (std::vector<int>{NetForm_GameRule::KIND, NetForm_GameOption::KIND, NetForm_GameIn5::KIND}));
    EXPECT_EQ(game_flow().stage_id, 7);  // the rule's first stage
    sender->sent.clear();
    setup_set_offline(true);
    setup_send_rule_forms();
    // Offline the rule and option stay here; the entry still goes to the session's sender,
    // which for an offline battle is the local game server.
    EXPECT_EQ(sender->sent, (std::vector<int>{NetForm_GameIn5::KIND}));
}

TEST_F(SetupNetTest, StageInfoHandshake) {
    EXPECT_FALSE(setup_stage_info_step());  // the receiver has nothing yet
    EXPECT_TRUE(sender->sent.empty());
    NetForm_GameInResponse in;
    in.cli_spid = sender->spid;
    in.pid = 3;
    from_server(NetForm_GameRule());
    from_server(in);
    from_server(NetForm_GameServerStatus());
    EXPECT_EQ(net_get_my_player_id(), 3);
    EXPECT_FALSE(setup_stage_info_step());
    EXPECT_EQ(sender->sent, (std::vector<int>{NetForm_StageInfo::KIND}));
    EXPECT_EQ(battle_setup().stage_info_step, 1);
    EXPECT_FALSE(setup_stage_info_step());  // waiting for the acknowledgement and the situation
    from_server(NetForm_StageInfoResponse());
    EXPECT_FALSE(setup_stage_info_step());
    from_server(NetForm_Situation());
    EXPECT_TRUE(setup_stage_info_step());
}

TEST_F(SetupNetTest, WithoutABattleSessionNothingStarts) {
    task->svr.state = 0;
    from_server(NetForm_GameRule());
    EXPECT_FALSE(setup_stage_info_step());
    EXPECT_EQ(battle_setup().stage_info_step, 0);
    EXPECT_TRUE(sender->sent.empty());
}

TEST_F(SetupNetTest, StatusRequestNamesTheGameServer) {
    task->params.game_server_id = 4;
    setup_send_game_server_request();
    EXPECT_EQ(sender->sent, (std::vector<int>{NetForm_GameServerRequest::KIND}));
    EXPECT_EQ(sender->request_server, 4);
    EXPECT_FALSE(setup_receiver_ready());  // no status received
}
