// Key frames of the main mode-select screen's bonus badges at 01:59, 02:00 and 07:00: from
// 02:00 to 06:59 only the badge of bit 0x4000 shows and no up arrow; the entries that
// cannot be chosen lie under their dark overlays. QVD_SCREENS_CAPTURE=prefix writes each
// frame as prefix<name>.ppm. Counted with the screens tests.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/bytes.h"
#include "base/dbhd.h"
#include "base/debugflags.h"
#include "base/mtxstack.h"
#include "base/task.h"
#include "card/card_services.h"
#include "card/custom_fields.h"
#include "card/pdata.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/genparam.h"
#include "customize/cstm_table.h"
#include "customize/custom_data.h"
#include "support/test_card.h"
#include "render/gl_api.h"
#include "render/target.h"
#include "ui2d/txt.h"
#include "score/score_tables.h"
#include "screens/entry_art.h"
#include "screens/gameseq/gameseq_art.h"
#include "screens/modeselect/ms_art.h"
#include "screens/modeselect/ms_main.h"
#include "screens/modeselect/ms_profile.h"
#include "screens/event_clock.h"
#include "screens/ms_finger.h"
#include "screens/screens_imports.h"
#include "support/gl_env_2d.h"
#include "support/legibility.h"
#include "support/picture.h"
#include "support/scoped_imports.h"
#include "ui2d/aet.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "render/spr_names.h"
#include "render/spr_queue.h"
#include "ui2d/spr_text.h"
#include "render/spr_write.h"
#include "ui2d/text_art.h"
#include "ui2d/touch.h"
#include "ui2d/txt_fonts_util.h"

namespace {

class MsMainDraw : public ::testing::Test {
protected:
    ScopedImports<ScreensImports> screens_imp{screens_imports()};
    TestCard card;
    static inline int hour = 12;
    std::vector<uint8_t> saved_gp;
    EventClock clock;
    void SetUp() override {
        if (!ui2d_gl_ready()) return;
        ui2d_use_screen(8);  // the sub-monitor's 1024 x 600
        frame_step_scale = 1;
        ui2d_reset_2d();
        mtx_init();
        SprWriteBank menu = ms_art_sprite_bank();
        ms_art_add_labels(menu, legibility_font);  // romtool adds them last, as here
        ASSERT_TRUE(ui2d_install_sprite_bank(5, menu, "menu"));
        ui2d_write_rom(std::string("rom/2d/") + kAetBankNames[4], aet_write(ms_art_layout_bank()));
        ASSERT_TRUE(aet_load_bank(4));
        task_system_init();
        touch_region_task_open();
        game_flow_reset();
        game_flow().flags |= 0x1000000;  // card play
        card.pd.custom.b[0] = card.pd.custom.b[1] = 0;  // display flags: the friend list first
        hour = 12;
        screens_imp->local_time = [] {
            std::tm t{};
            t.tm_hour = hour;
            t.tm_min = hour == 1 ? 59 : 0;
            return t;
        };
        screens_imp->net_battle_possible = [] { return true; };
        screens_imp->title_link_level = [] { return 1; };
        // The badges' inputs where the game keeps them: the national battle's rule (the rank
        // rule of class 0), the scoring's tuning value of kind 67 and the event's record.
        saved_gp.assign(gen_param_live(), gen_param_live() + GEN_PARAM_SIZE);
        uint8_t* gp = gen_param_live();
        uint8_t* nat = gp + GP_RULE_OFS + GP_RULE_SIZE * size_t(int8_t(gp[GP_RANK_RULE_OFS]) & 15);
        nat[12] = 30;  // 0x10
        nat[29] = 20;  // up arrow
        const float tuning = 2.0f;  // 0x4000
        uint32_t bits;
        std::memcpy(&bits, &tuning, sizeof bits);
        score_tuning_apply(67, 0, bits);
        std::memset(gp + GP_EVENT_OFS, 0, GP_EVENT_COUNT * GP_EVENT_SIZE);
        EventClock::open_event(0, 0x2005);
        bytes::put_u16le(gp + GP_EVENT_OFS + 832, 50);  // 0x4
    }
    void TearDown() override {
        if (!ui2d_gl_ready()) return;
        close_all_tasks();
        game_flow_reset();
        std::memcpy(gen_param_live(), saved_gp.data(), saved_gp.size());
        score_static_tables_reset(false);
        aet_banks_reset();
        spr_queue_clear();
        spr_db_unload();
        spr_banks_reset();
        cstm_table_release();
        aet_set_text_draw(nullptr);
        txt_font_release_all();
        ui2d_use_screen(0);
    }
    void render(ModeSelectMain& m, ModeSelectWork& w, const std::string& name) {
        spr_queue_reset();
        m.draw(&w);
        spr_frame_swap();
        spr_queue_reset();
        RenderTarget* rt = rt_get(RT_SCREEN_2);
        ASSERT_NE(rt, nullptr);
        ui2d_draw_layer0(rt);
        spr_render_layer(2);
        glFinish();
        ui2d_capture("QVD_SCREENS_CAPTURE", name);
    }
    // The colour at a screen pixel, and at a point of the art's design (stretched onto the screen).
    static uint32_t rgb_px(float x, float y) {
        unsigned char px[4] = {};
        ui2d_pixel(int(x), ui2d_view_height() - 1 - int(y), px);
        return 0xFF000000u | uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2];
    }
    static uint32_t rgb_at(float x, float y) { return rgb_px(x * MS_ART_SX, y * MS_ART_SY); }
    // A colour under the shade of an entry that cannot be chosen.
    static uint32_t shaded(uint32_t under) {
        const uint32_t a = MS_ART_SHADE >> 24;
        uint32_t out = 0xFF000000u;
        for (int s = 0; s < 24; s += 8)
            out |= (((MS_ART_SHADE >> s & 0xFF) * a + (under >> s & 0xFF) * (255 - a)) / 255) << s;
        return out;
    }
    static bool near(uint32_t a, uint32_t b, int tol = 24) {
        for (int s = 0; s < 24; s += 8)
            if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > tol) return false;
        return true;
    }
};

TEST_F(MsMainDraw, BadgesByTheHour) {
    REQUIRE_GL_2D();
    struct Case {
        int hour;
        const char* name;
        bool night;
    } const cases[] = {{1, "menu_0159", false}, {2, "menu_0200", true}, {7, "menu_0700", false}};
    const MsArtRect nat = ms_art_badge_rect(37), eve = ms_art_badge_rect(48);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hour = c.hour;
        ModeSelectWork w{};
        w.regular_event = 0x2005;
        ModeSelectMain m;
        m.begin(&w);
        m.update(&w);
        render(m, w, c.name);
        // The badge sprites keep their size at their node, stacked 12 pixels apart: each
        // badge's plate colour at its left end (its word is centred), nothing under a
        // badge not counted; the up arrow's chevron by the D bit.
        const auto badge = [](const MsArtRect& r, int i) {
            return rgb_px(r.x * MS_ART_SX + 2, r.y * MS_ART_SY + float(MS_ART_BONUS_H * i) + 6);
        };
        const uint32_t first = badge(nat, 0), second = badge(nat, 1);
        const MsArtRect up = ms_art_px(ms_art_badge_up_rect(37));
        const uint32_t arrow = rgb_px(up.x + up.w / 2, up.y + 4.5f * up.h / 16);  // the upper chevron's tip row
        const uint32_t event_first = badge(eve, 0), event_second = badge(eve, 1);
        const uint32_t face = rgb_px(nat.x * MS_ART_SX + 2, nat.y * MS_ART_SY + float(MS_ART_BONUS_H * 2) + 6);
        EXPECT_TRUE(near(face, MS_ART_BUTTON)) << std::hex << face;
        if (c.night) {
            EXPECT_TRUE(near(first, ms_art_badge_colour(0x5008E))) << std::hex << first;  // bit 0x4000 only
            EXPECT_TRUE(near(second, MS_ART_BUTTON)) << std::hex << second;
            EXPECT_FALSE(near(arrow, MS_ART_UP1)) << std::hex << arrow;  // the single chevron's tip is lower
            EXPECT_TRUE(near(event_first, ms_art_badge_colour(0x5008E))) << std::hex << event_first;
            EXPECT_TRUE(near(event_second, MS_ART_BUTTON)) << std::hex << event_second;
        } else {
            EXPECT_TRUE(near(first, ms_art_badge_colour(0x5008B))) << std::hex << first;  // bit 0x10
            EXPECT_TRUE(near(second, ms_art_badge_colour(0x5008E))) << std::hex << second;
            EXPECT_TRUE(near(arrow, MS_ART_UP1)) << std::hex << arrow;
            EXPECT_TRUE(near(event_first, ms_art_badge_colour(0x50091))) << std::hex << event_first;  // bit 0x4
            EXPECT_TRUE(near(event_second, ms_art_badge_colour(0x5008E))) << std::hex << event_second;
        }
        // No co-operative event: its entry lies under the shade, its plate dimmed but showing.
        const MsArtRect coop = ms_art_entry_rect(6);
        EXPECT_TRUE(near(rgb_at(coop.x + 4, coop.y + coop.h - 4), shaded(MS_ART_BUTTON))) << std::hex
                                                                               << rgb_at(coop.x + 4, coop.y + coop.h - 4);
        m.end(&w);
    }
}

TEST_F(MsMainDraw, ProfileStripByTabAndFriends) {
    REQUIRE_GL_2D();
    if (!ui2d_install_demo_fonts()) GTEST_SKIP() << "no demo fonts";
    txt_layers_init();
    aet_set_text_draw(spr_draw_node_text);  // as start-up does; TearDown undoes it
    // A slot's plate right of its centre (the weapon names start at its left); the side
    // column's top left corner, clear of its words.
    auto centre = [](int k) {
        const MsArtRect r = ms_art_slot_rect(k);
        return std::pair<float, float>(r.x + r.w / 2 + 16, r.y + r.h / 2 - 6);
    };
    const MsArtRect side = ms_art_side_rect(), own = ms_art_own_rect();
    const float side_x = side.x + 1, side_y = side.y + 1;
    card.loaded = true;
    std::snprintf(card.pd.name, sizeof card.pd.name, "%s", "ACE PILOT");
    // The robot's parts and type 0's weapons: items of the demo table.
    ASSERT_TRUE(cstm_table_install(cstm_table_demo()));
    // Loadout types 0 and 2, the main weapon's category of type 0: owned in the customise
    // block's ownership bits.
    for (uint32_t id : {1u, 3u, 5u}) ASSERT_TRUE(cstm_owned_set(id, true, cd_info(card.pd.custom))) << id;
    std::vector<uint16_t> parts, arms;
    for (uint32_t id = 1; id <= CSTM_ID_MAX; ++id) {
        const uint32_t k = cstm_item_kind(id);
        if (k == CSTM_KIND_PART && parts.size() < 4 && *cstm_item_name_key(id)) parts.push_back(uint16_t(id));
        if (k == CSTM_KIND_ARMS && arms.size() < 4) arms.push_back(uint16_t(id));
    }
    ASSERT_EQ(parts.size(), 4u);
    ASSERT_EQ(arms.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        cd_set_u16(card.pd.custom, cdoff::UNITS + 4 * size_t(k), parts[size_t(k)]);
        cd_set_u16(card.pd.custom, cdoff::ARMS + 2 * size_t(k), arms[size_t(k)]);
    }
    {
        SCOPED_TRACE("equipment tab without the friend panel");
        card.pd.friend_panel = 0;
        ModeSelectWork w{};
        ModeSelectMain m;
        m.begin(&w);
        m.update(&w);
        render(m, w, "menu_sobi");
        EXPECT_EQ(m.tab, 1);
        const uint32_t want[4] = {MS_ART_SOBI_WEP, MS_ART_SOBI_LOCK, MS_ART_SOBI_WEP, MS_ART_SOBI_LOCK};
        for (int k = 0; k < 4; ++k) {
            const auto [x, y] = centre(k);
            EXPECT_TRUE(near(rgb_at(x, y), want[k])) << k << std::hex << " " << rgb_at(x, y);
        }
        EXPECT_TRUE(near(rgb_at(side_x, side_y), MS_ART_RQWEP_LOCK)) << std::hex << rgb_at(side_x, side_y);  // no requested weapon
        EXPECT_TRUE(near(rgb_at(own.x + own.w - 2, own.y + own.h - 2), MS_ART_OWN));
        // What the strip says, each line where its node stands, clear of the header (y 0..48).
        const Picture pic = picture_from_gl(1024, 600);
        auto box = [](float x, float y, float w, float h) {
            const MsArtRect r = ms_art_px({x, y, w, h});
            return TextRegion{int(r.x) - 2, int(r.y) - 2, int(r.w) + 4, int(r.h) + 4};
        };
        EXPECT_TRUE(text_legible(pic, box(own.x + 4, own.y + 2, 80, 9), "ACE PILOT", {10, MS_ART_NAME_CELL}));
        EXPECT_TRUE(text_legible(pic, box(own.x + 4, own.y + 18, 16, 7), "CP：", {10, MS_ART_LINE_CELL}));
        EXPECT_TRUE(text_legible(pic, box(own.x + 46, own.y + 18, 46, 7), "最近の調子：", {10, MS_ART_LINE_CELL}));
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(text_legible(pic, box(MS_ART_PARTS_X + 50 * float(k & 1), 25 + 6 * float(k >> 1), 50, 6),
                                     cstm_item_name_key(parts[size_t(k)]), {10, MS_ART_ITEM_CELL}))
                << "part " << k;
        // Type 0's weapons, one a row: the main weapon's category is owned (plain ink), the
        // others' are not (green). The demo arms have no names in this test's string tables.
        const MsArtRect s0 = ms_art_slot_rect(0);
        for (int k = 0; k < 4; ++k) {
            TextLook look{10, MS_ART_ITEM_CELL};
            look.colour = k == 0 ? MS_ART_WEAPON_INK : 0xFF007F07u;
            EXPECT_TRUE(text_legible(pic, box(s0.x + 2, s0.y + 1 + 7 * float(k), 40, 6), "-", look)) << "weapon " << k;
        }
        for (const char* lbl : {"ms_lbl_rqwep", "ms_lbl_rqwep2", "ms_lbl_sobi_lock", "ms_lbl_tab_sobi"}) {
            TextArtPlaced p = ms_art_label(lbl);
            if (std::string(lbl) == "ms_lbl_sobi_lock") {  // on the slots without their unlock, about their centres
                const MsArtRect r = ms_art_px(ms_art_slot_rect(1));
                p.x += int(r.x + r.w / 2);
                p.y += int(r.y + r.h / 2);
            }
            EXPECT_TRUE(label_legible(pic, p)) << lbl;
        }
        m.end(&w);
    }
    {
        SCOPED_TRACE("friends tab without friends");
        EXPECT_EQ(card.pd.custom.b[0] & 0x40, 0x40) << "the equipment tab shown last is kept";
        card.pd.custom.b[0] = 0;  // the friend list shown last
        card.pd.friend_panel = 1;
        ModeSelectWork w{};
        ModeSelectMain m;
        m.begin(&w);
        m.update(&w);
        render(m, w, "menu_friends_none");
        EXPECT_EQ(m.tab, 0);
        for (int k = 0; k < 4; ++k) {
            const auto [x, y] = centre(k);
            EXPECT_TRUE(near(rgb_at(x, y), MS_ART_NO_FRIEND)) << k << std::hex << " " << rgb_at(x, y);
        }
        EXPECT_TRUE(near(rgb_at(side_x, side_y), MS_ART_INFO)) << std::hex << rgb_at(side_x, side_y);
        const Picture pic = picture_from_gl(1024, 600);
        for (const char* lbl : {"ms_lbl_no_friends", "ms_lbl_no_friends2", "ms_lbl_tab_friend"})
            EXPECT_TRUE(label_legible(pic, ms_art_label(lbl))) << lbl;
        m.end(&w);
    }
    {
        SCOPED_TRACE("friends, a comrade, another card, an empty slot; the yes/no window");
        // Friends on the card, shown with the details of their entries.
        for (uint32_t k = 0; k < 3; ++k) card.pd.friends[k] = PdataFriend{31 + k, 0};
        MsFriendEntry e[4];
        e[0].key = 31;
        e[0].details = 1;
        e[1].key = 32;
        e[1].comrade = 1;
        e[1].details = 1;
        e[2].key = 33;
        e[2].other_card = 1;
        ModeSelectWork w{};
        ModeSelectMain m;
        m.begin(&w);
        m.show_friends(e, 3, false);
        m.update(&w);
        render(m, w, "menu_friends");
        const uint32_t want[4] = {MS_ART_FRIEND, MS_ART_COMRADE, MS_ART_FRIEND, MS_ART_NO_FRIEND};
        for (int k = 0; k < 4; ++k) {
            const auto [x, y] = centre(k);
            EXPECT_TRUE(near(rgb_at(x, y), want[k])) << k << std::hex << " " << rgb_at(x, y);
        }
        const MsArtRect r2 = ms_art_slot_rect(2);
        const float mx = r2.x + r2.w / 2 - 16, my = r2.y + r2.h / 2 - 10;
        EXPECT_TRUE(near(rgb_at(mx, my), MS_ART_OTHER_CARD)) << std::hex << rgb_at(mx, my);
        EXPECT_FALSE(near(rgb_at(side_x, side_y), MS_ART_INFO)) << std::hex << rgb_at(side_x, side_y);
        MsFinger finger;  // on the first slot, as the touch task reads it
        finger.press(MS_MENU_LAYOUT, "t_friend_btn_1");
        run_tasks();
        m.update(&w);
        finger.lift();
        run_tasks();
        for (int f = 0; f < 5; ++f) m.update(&w);
        render(m, w, "menu_friend_window");
        EXPECT_EQ(m.panel.window_state, 1);
        const MsArtRect r0 = ms_art_slot_rect(0);
        const float cx = r0.x + r0.w / 2, top = r0.y + r0.h / 2;
        EXPECT_TRUE(near(rgb_at(cx - 14, top + 40), MS_ART_YES)) << std::hex << rgb_at(cx - 14, top + 40);
        EXPECT_TRUE(near(rgb_at(cx + 14, top + 40), MS_ART_NO)) << std::hex << rgb_at(cx + 14, top + 40);
        EXPECT_TRUE(near(rgb_at(cx, top + 24), MS_ART_WINDOW)) << std::hex << rgb_at(cx, top + 24);
        // The other slots lie dark while the window is open; the chosen one does not.
        for (int k = 0; k < 4; ++k) {
            const auto [x, y] = centre(k);
            if (k == 0)
                EXPECT_TRUE(near(rgb_at(x, y), MS_ART_FRIEND)) << std::hex << rgb_at(x, y);
            else
                EXPECT_TRUE(near(rgb_at(x, y), MS_ART_BLACK)) << k << std::hex << " " << rgb_at(x, y);
        }
        m.end(&w);
    }
}

TEST_F(MsMainDraw, LockOverALockedEntry) {
    REQUIRE_GL_2D();
    // Customise locked by the application control: the lock sits on its region's centre,
    // scaled 0.35; no other entry has one.
    const uint32_t keep = app_ctrl_flags;
    app_ctrl_flags |= 0x200;
    ModeSelectWork w{};
    ModeSelectMain m;
    m.begin(&w);
    m.update(&w);
    spr_queue_reset();
    m.draw(&w);
    int locks = 0;
    const MsArtRect r = ms_art_entry_rect(3);
    for (int list = 0; list < SPR_LISTS; ++list)
        for (int i = 0; i < spr_queue_count(false, list); ++i) {
            const SprDraw* d = spr_queue_node(false, list, i, nullptr);
            if (!d || d->sprite_id != 0x400141) continue;
            ++locks;
            EXPECT_NEAR(d->pos[0], (r.x + r.w / 2) * MS_ART_SX, 1.0f);
            EXPECT_NEAR(d->pos[1], (r.y + r.h / 2) * MS_ART_SY, 1.0f);
            EXPECT_FLOAT_EQ(d->scale[0], 0.35f);
        }
    EXPECT_EQ(locks, 1);
    spr_queue_reset();
    m.end(&w);
    app_ctrl_flags = keep;
}

TEST_F(MsMainDraw, FrameOperatorBalloonAndCountdown) {
    REQUIRE_GL_2D();
    // The shared frame's art (layout bank 18, sprite bank 64) beside the menu's, under one
    // name table; nine seconds left: the countdown's first stage.
    SprWriteBank menu = ms_art_sprite_bank();
    SprWriteBank frame = entry_art_sprite_bank();
    entry_art_add_operator(frame);
    ms_art_add_labels(menu, legibility_font);
    ui2d_write_rom("rom/2d/spr_frame.bin", spr_write_bank(frame));
    ASSERT_TRUE(spr_set_bank_path(64, "rom/2d/spr_frame.bin"));
    DbhdEntries names;
    for (size_t i = 0; i < menu.sprites.size(); ++i)
        if (!menu.sprites[i].name.empty()) names.emplace_back(menu.sprites[i].name, int32_t(spr_make_id(5, int(i))));
    for (size_t i = 0; i < frame.sprites.size(); ++i)
        if (!frame.sprites[i].name.empty()) names.emplace_back(frame.sprites[i].name, int32_t(spr_make_id(64, int(i))));
    ui2d_write_rom("rom/2d/sprdb_menu_frame.bin", dbhd_write_hashed(names, 2));
    ASSERT_TRUE(spr_db_load("rom/2d/sprdb_menu_frame.bin"));
    ASSERT_TRUE(spr_load_bank(64));
    ui2d_write_rom(std::string("rom/2d/") + kAetBankNames[18], aet_write(entry_art_sub_layout_bank()));
    ASSERT_TRUE(aet_load_bank(18));
    ModeSelectWork w{};
    w.select_time = 9 * 60;
    ModeSelectMain m;
    m.begin(&w);
    for (int i = 0; i < 12; ++i) m.update(&w);  // past the intros
    render(m, w, "menu_frame");
    EXPECT_TRUE(near(rgb_at(160, 10), ENTRY_ART_HEADER)) << std::hex << rgb_at(160, 10);
    const float bx = ENTRY_ART_BAR_X + ENTRY_ART_BAR_W / 2, by = ENTRY_ART_BAR_Y + ENTRY_ART_BAR_H / 2;
    EXPECT_TRUE(near(rgb_at(bx, by), entry_art_countdown_colour(0))) << std::hex << rgb_at(bx, by);
    // The time plate shows the seconds left, "09": two white figures apart on it.
    {
        const Picture pic = picture_from_gl(1024, 600);
        int runs = 0;
        bool inked = false;
        for (int x = int(ENTRY_ART_TIME_X * MS_ART_SX); x < int((ENTRY_ART_TIME_X + ENTRY_ART_TIME_W) * MS_ART_SX); ++x) {
            bool col = false;
            for (int y = int(ENTRY_ART_TIME_Y * MS_ART_SY); y < int((ENTRY_ART_TIME_Y + ENTRY_ART_TIME_H) * MS_ART_SY); ++y) {
                const unsigned char* c = pic.at(x, y);
                col = col || (c[0] > 200 && c[1] > 200 && c[2] > 200);
            }
            runs += col && !inked;
            inked = col;
        }
        EXPECT_GE(runs, 2) << "the seconds on the time plate";
    }
    // In the strip below the sub screen: the operator and her balloon.
    {
        const float lx = ENTRY_ART_BALLOON_X + 200, ly = ENTRY_ART_BALLOON_Y + ENTRY_ART_BALLOON_H - 6;
        // Her picture: the hair above her face, the face, the uniform.
        const struct {
            float u, v;
            uint32_t colour;
        } her[] = {{GSLD_ART_FACE_U, GSLD_ART_HAIR_V, GSLD_ART_HAIR},
                   {GSLD_ART_FACE_U, GSLD_ART_FACE_V, GSLD_ART_SKIN},
                   {GSLD_ART_UNIFORM_U, GSLD_ART_UNIFORM_V, GSLD_ART_UNIFORM}};
        for (const auto& c : her) {
            const float x = float(entry_art_operator_px_x(c.u)), y = float(entry_art_operator_px_y(c.v));
            EXPECT_TRUE(near(rgb_px(x, y), c.colour)) << c.u << "," << c.v << ": " << std::hex << rgb_px(x, y);
        }
        EXPECT_TRUE(near(rgb_px(lx, ly), ENTRY_ART_BALLOON)) << std::hex << rgb_px(lx, ly);
    }
    // The time held: the warning hides.
    w.timer_hold = 1;
    m.update(&w);
    render(m, w, "menu_frame_held");
    EXPECT_FALSE(near(rgb_at(bx, by), entry_art_countdown_colour(0))) << std::hex << rgb_at(bx, by);
    m.end(&w);
    aet_free_bank(18);
}

TEST_F(MsMainDraw, RuleKindIconOnTheNationalButton) {
    REQUIRE_GL_2D();
    // The national battle's rule (rank rule 0) of kind 2 shows the attack-and-defence icon
    // in "rule_DM"; the CPU button has no such node.
    gen_param_build_defaults(gen_param_live());
    uint8_t* rule0 = gen_param_live() + GP_RULE_OFS;
    rule0[23] = 2;
    ModeSelectWork w{};
    ModeSelectMain m;
    m.begin(&w);
    for (int i = 0; i < 12; ++i) m.update(&w);
    render(m, w, "menu_rule_kind");
    const MsArtRect k = ms_art_rule_node_rect(1), b = ms_art_entry_rect(1), cpu = ms_art_rule_node_rect(0);
    // The icon keeps its size at its node.
    const uint32_t icon = rgb_px(k.x * MS_ART_SX + k.w / 2, k.y * MS_ART_SY + k.h / 2);
    EXPECT_TRUE(near(icon, MS_ART_RULE_KIND)) << std::hex << icon;
    EXPECT_TRUE(near(rgb_at(b.x + b.w - 6, b.y + b.h - 6), MS_ART_BUTTON)) << std::hex << rgb_at(b.x + b.w - 6, b.y + b.h - 6);
    EXPECT_TRUE(near(rgb_at(cpu.x + cpu.w / 2, cpu.y + cpu.h / 2), MS_ART_BUTTON))
        << std::hex << rgb_at(cpu.x + cpu.w / 2, cpu.y + cpu.h / 2);
    m.end(&w);
    gen_param_build_defaults(gen_param_live());
}

TEST_F(MsMainDraw, SpinnerRunsToItsEndOnceTheListArrives) {
    REQUIRE_GL_2D();
    card.loaded = true;
    card.pd.friend_panel = 1;
    card.pd.friend_requests[0].status = 2;  // a request pending: the list is loading
    card.pd.friends[0] = PdataFriend{41, 0};
    ModeSelectWork w{};
    ModeSelectMain m;
    m.begin(&w);
    m.update(&w);
    render(m, w, "menu_spinner");
    const MsArtRect side = ms_art_side_rect();
    const float sx = side.x + 11, sy = side.y + 15;  // the spinner's middle
    EXPECT_TRUE(near(rgb_at(sx, sy), MS_ART_LOADING)) << std::hex << rgb_at(sx, sy);
    card.pd.friend_requests[0].status = 0;
    m.update(&w);
    EXPECT_TRUE(m.spinner_closing);
    render(m, w, "menu_spinner_closing");
    EXPECT_TRUE(near(rgb_at(sx, sy), MS_ART_LOADING)) << std::hex << rgb_at(sx, sy);
    for (int i = 0; i < 20; ++i) m.update(&w);
    render(m, w, "menu_spinner_done");
    EXPECT_FALSE(m.spinner_closing);
    EXPECT_FALSE(near(rgb_at(sx, sy), MS_ART_LOADING)) << std::hex << rgb_at(sx, sy);
    const float gy = side.y + side.h - 3;  // the guide
    EXPECT_TRUE(near(rgb_at(sx, gy), MS_ART_COMRADE)) << std::hex << rgb_at(sx, gy);
    m.end(&w);
}

}  // namespace

namespace {

// The open entries carry their modes' names at the top left of their plates (clear of the
// bonus badges) and the end button its word, legible at the printer's look ...
TEST_F(MsMainDraw, EntriesCarryTheirNames) {
    REQUIRE_GL_2D();
    ModeSelectWork w{};
    ModeSelectMain m;
    m.begin(&w);
    for (int i = 0; i < 12; ++i) m.update(&w);
    render(m, w, "menu_words");
    const Picture pic = picture_from_gl(1024, 600);
    // ... the equipment tab its word, and the closed event entries why they are closed.
    for (const char* l : {"ms_lbl_cpu", "ms_lbl_zenkoku", "ms_lbl_custom", "ms_lbl_clan", "ms_lbl_end", "ms_lbl_tab_sobi",
                          "ms_lbl_no_event", "ms_lbl_no_coop"})
        EXPECT_TRUE(label_legible(pic, ms_art_label(l))) << l;
    m.end(&w);
}

}  // namespace
