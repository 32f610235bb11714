/*
 * Checks when the battle-setup code puts forms on the network and how it reacts to the session's
 * flags. The fixture swaps three core imports for local functions, so each sent form leaves only
 * its kind in g_sent and the receiver's bits come from g_flags. A test sets the setup state or the
 * bits, calls one send or step function, then compares the recorded kinds in order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/battlesetup.h"
#include "core/core_imports.h"
#include "core/gameflow.h"
#include "core/genparam.h"
#include "fakes/default_gen_param.h"
#include "core/setupnet.h"
#include "netform/forms.h"
#include "support/scoped_imports.h"

namespace {
std::vector<int> g_sent;
uint32_t g_flags = 0;
bool send(AbstractNetForm& f) {
    g_sent.push_back(f.kind());
    return true;
}
int state2() { return 2; }
uint32_t flags() { return g_flags; }

class SetupNetTest : public ::testing::Test {
protected:
    void SetUp() override {
        load_default_gen_param();
        setup_init();
        game_flow_reset();
        g_sent.clear();
        g_flags = 0;
        imports->net_send_form = send;
        imports->net_task_state = state2;
        imports->setup_receiver_flags = flags;
    }
    // The session task and its receiver stand in for the network.
    ScopedImports<CoreImports> imports{core_imports()};
};
}  // namespace

TEST_F(SetupNetTest, RuleFormsSentUnlessOffline) {
    battle_setup().rule.stages[0] = 7;
    setup_send_rule_forms();
    EXPECT_EQ(g_sent, (std::vector<int>{NetForm_GameRule::KIND, NetForm_GameOption::KIND}));
    EXPECT_EQ(game_flow().stage_id, 7);  // the rule's first stage
    g_sent.clear();
    setup_set_offline(true);
    setup_send_rule_forms();
    EXPECT_TRUE(g_sent.empty());
}

TEST_F(SetupNetTest, StageInfoHandshake) {
    EXPECT_FALSE(setup_stage_info_step());  // the receiver is not ready
    // With these three bits the step sends one form and moves to step 1, but still returns false.
    // Only adding bits 23 and 26 completes it, so callers must keep calling.
    g_flags = (1u << 15) | (1u << 27) | (1u << 12);
    EXPECT_FALSE(setup_stage_info_step());
    EXPECT_EQ(g_sent, (std::vector<int>{NetForm_StageInfo::KIND}));
    EXPECT_EQ(battle_setup().stage_info_step, 1);
    EXPECT_FALSE(setup_stage_info_step());  // waiting for bit 23 and the acknowledgement
    g_flags |= (1u << 23) | (1u << 26);
    EXPECT_TRUE(setup_stage_info_step());
}

TEST_F(SetupNetTest, StatusRequest) {
    setup_send_game_server_request();
    EXPECT_EQ(g_sent, (std::vector<int>{NetForm_GameServerRequest::KIND}));
}
