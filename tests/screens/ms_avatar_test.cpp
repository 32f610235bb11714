// The main mode select's avatars: the player's from the customise block, a friend's from its
// entry (none for another card's friend), all given back to the pool when the screen ends.
#include <gtest/gtest.h>

#include <vector>

#include "base/task.h"
#include "card/card_services.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "customize/custom_data.h"
#include "fake_card_services.h"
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
    FakeCardServices card;
    card.loaded = true;
    card.pd.friend_panel = 1;
    cd_set_u16(card.pd.custom, cdoff::AVATAR, 100);  // the player's avatar
    install_card_services(&card);
    mode_select_links_reset();
    ModeSelectLinks& l = mode_select_links();
    uint32_t first = 11;
    l.friend_entries = [&first](MsFriendEntry (&out)[4]) {
        out[0].key = first;
        out[0].avatar[0] = 101;
        out[1].key = 12;  // another card: no avatar
        out[1].other_card = 1;
        out[1].avatar[0] = 102;
        out[2].key = 13;  // no part list
        return 3;
    };
    {
        ModeSelectWork w{};
        ModeSelectMain m;
        m.begin(&w);
        m.update(&w);
        EXPECT_NE(m.avatars[4], nullptr);
        EXPECT_NE(m.avatars[0], nullptr);
        EXPECT_EQ(m.avatars[1], nullptr);
        EXPECT_EQ(m.avatars[2], nullptr);
        EXPECT_EQ(avatar_pool_used(), 2);
        // The first slot now shows another friend: its avatar is made anew.
        AvatarInst* before = m.avatars[0];
        m.build_friends(false);
        EXPECT_EQ(m.avatars[0], before);
        first = 14;
        m.build_friends(false);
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
    mode_select_links_reset();
    install_card_services(nullptr);
    avatar_pool_construct();
}

}  // namespace
