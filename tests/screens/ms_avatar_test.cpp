// The main mode select's avatars: the player's from the customise block (none without one), a
// friend's from its entry's part list (the player data keeps keys only, so none; none for
// another card's friend), all given back to the pool when the screen ends.
#include <gtest/gtest.h>

#include <vector>

#include "base/task.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "customize/custom_data.h"
#include "support/test_card.h"
#include "model/avatar.h"
#include "model/avatar_write.h"
#include "screens/modeselect/mode_select.h"
#include "screens/modeselect/ms_main.h"
#include "screens/modeselect/ms_profile.h"
#include "ui2d/touch.h"

namespace {

int32_t no_sprite(const char*) { return -1; }

TEST(MsAvatars, OwnAndFriendsMadeAndGivenBack) {
    const std::vector<uint8_t> img = avatar_write(avatar_demo_data());
    ASSERT_TRUE(avatar_data_load_from(img.data(), img.size(), no_sprite));
    avatar_pool_construct();
    avatar_pool_enable();
    frame_step_scale = 1;
    task_system_init();
    touch_region_task_open();
    game_flow_reset();
    TestCard card;
    card.loaded = true;
    card.pd.friend_panel = 1;
    cd_set_u16(card.pd.custom, cdoff::AVATAR, 100);  // the player's avatar
    // Three friends on the card; the player data keeps their keys only (no part lists).
    for (uint32_t k = 0; k < 3; ++k) card.pd.friends[k] = PdataFriend{11 + k, 0};
    {
        ModeSelectWork w{};
        ModeSelectMain m;
        m.begin(&w);
        m.update(&w);
        EXPECT_NE(m.avatars[4], nullptr);
        EXPECT_EQ(m.panel.count, 3);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(m.avatars[k], nullptr) << "friend " << k << ": no part list, no avatar";
        EXPECT_EQ(avatar_pool_used(), 1);
        // Entries with their details: a friend's avatar from its part list, none for another
        // card's friend or without a part list.
        MsFriendEntry e[4];
        e[0].key = 11;
        e[0].avatar[0] = 101;
        e[1].key = 12;  // another card: no avatar
        e[1].other_card = 1;
        e[1].avatar[0] = 102;
        e[2].key = 13;  // no part list
        m.show_friends(e, 3, false);
        EXPECT_NE(m.avatars[0], nullptr);
        EXPECT_EQ(m.avatars[1], nullptr);
        EXPECT_EQ(m.avatars[2], nullptr);
        EXPECT_EQ(avatar_pool_used(), 2);
        // The same friend keeps its avatar; another friend in the slot gets one made anew.
        AvatarInst* before = m.avatars[0];
        m.show_friends(e, 3, false);
        EXPECT_EQ(m.avatars[0], before);
        e[0].key = 14;
        m.show_friends(e, 3, false);
        EXPECT_NE(m.avatars[0], nullptr);
        EXPECT_EQ(m.avatar_keys[0], 14u);
        EXPECT_EQ(avatar_pool_used(), 2);
        m.end(&w);
        EXPECT_EQ(avatar_pool_used(), 0);
    }
    cd_set_u16(card.pd.custom, cdoff::AVATAR, 0);  // no avatar on the card
    {
        ModeSelectWork w{};
        ModeSelectMain m;
        m.begin(&w);
        EXPECT_EQ(m.avatars[4], nullptr);
        m.end(&w);
    }
    EXPECT_EQ(avatar_pool_used(), 0);
    close_all_tasks();
    avatar_pool_construct();
}

}  // namespace
