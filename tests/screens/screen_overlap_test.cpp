// The screens' named elements that one screen shows together stay apart: each element's
// rectangle read from its layout (the demo set's scenes as romtool writes them), placed as
// the screen places it, checked against the others' of the same screen. The end-play
// button, drawn for the whole credit in its corner, is checked against every screen it
// stands on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "customize/cstm_demo_layout.h"
#include "hud/console.h"
#include "hud/map_hud.h"
#include "hud/overlay_art.h"
#include "hud/tgif_art.h"
#include "result/event/sevs_art.h"
#include "result/results/rslt_art.h"
#include "screens/entry_art.h"
#include "screens/gameseq/end_play_art.h"
#include "screens/gameseq/gameseq_art.h"
#include "screens/gameseq/gsrw.h"
#include "screens/gameseq/gsrw_art.h"
#include "screens/modeselect/ms_art.h"
#include "screens/modeselect/ms_coop_art.h"
#include "ui2d/text_art.h"

namespace {

struct Box {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    Box moved(float dx, float dy) const { return {x0 + dx, y0 + dy, x1 + dx, y1 + dy}; }
};
bool overlap(const Box& a, const Box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }
std::string str(const Box& b) {
    char t[96];
    std::snprintf(t, sizeof t, "(%.0f,%.0f)-(%.0f,%.0f)", b.x0, b.y0, b.x1, b.y1);
    return t;
}
float constant(const AetWTrack& t, float none) { return t.keys.empty() ? none : t.keys.front(); }

// What a composition of the scene's root draws: the union of its picture layers (the
// pictures with a source; text nodes and regions draw nothing of their own), in screen
// pixels, through the root layer's own place and scale.
Box comp_box(const AetWScene& s, const std::string& comp) {
    Box out;
    if (s.comps.empty()) return out;
    for (const AetWLayer& root : s.comps.back().layers) {
        if (root.kind != 3 || root.name != comp || root.item < 0 || size_t(root.item) >= s.comps.size()) continue;
        const float rx = constant(root.keys.pos_x, 0), ry = constant(root.keys.pos_y, 0);
        const float rsx = constant(root.keys.scale_x, 1), rsy = constant(root.keys.scale_y, 1);
        for (const AetWLayer& l : s.comps[size_t(root.item)].layers) {
            if (l.kind != 1 || l.item < 0 || size_t(l.item) >= s.pictures.size() || !l.params.empty()) continue;
            const AetWPicture& p = s.pictures[size_t(l.item)];
            if (p.sources.empty() || p.sources.front().empty()) continue;
            const float sx = constant(l.keys.scale_x, 1), sy = constant(l.keys.scale_y, 1);
            const float x = constant(l.keys.pos_x, 0) - constant(l.keys.anchor_x, 0) * sx;
            const float y = constant(l.keys.pos_y, 0) - constant(l.keys.anchor_y, 0) * sy;
            const Box b{rx + rsx * x, ry + rsy * y, rx + rsx * (x + p.width * sx), ry + rsy * (y + p.height * sy)};
            out = {std::min(out.x0, b.x0), std::min(out.y0, b.y0), std::max(out.x1, b.x1), std::max(out.y1, b.y1)};
        }
    }
    return out;
}

// Each picture layer of a composition of the scene's root on its own, in screen pixels (a
// composition of several pieces may leave out what lies between them).
std::vector<Box> comp_pieces(const AetWScene& s, const std::string& comp) {
    std::vector<Box> out;
    if (s.comps.empty()) return out;
    for (const AetWLayer& root : s.comps.back().layers) {
        if (root.kind != 3 || root.name != comp || root.item < 0 || size_t(root.item) >= s.comps.size()) continue;
        AetWScene one = s;
        for (const AetWLayer& l : s.comps[size_t(root.item)].layers) {
            one.comps[size_t(root.item)].layers = {l};
            const Box b = comp_box(one, comp);
            if (!b.empty()) out.push_back(b);
        }
    }
    return out;
}
// The root compositions' names of a scene.
std::vector<std::string> root_comps(const AetWScene& s) {
    std::vector<std::string> out;
    if (!s.comps.empty())
        for (const AetWLayer& root : s.comps.back().layers)
            if (root.kind == 3) out.push_back(root.name);
    return out;
}

Box end_button() { return comp_box(end_play_art_scene(), "btn_end"); }

TEST(ScreenOverlap, EndPlayButtonStandsClearOfEveryScreensElements) {
    const Box end = end_button();
    ASSERT_FALSE(end.empty());
    EXPECT_LE(end.x1, 1024.0f);
    EXPECT_LE(end.y1, 600.0f);
    // The results' record list: every place's plate of both teams where the window moves it.
    const AetWScene rw = gsrw_art_scene();
    const struct {
        const char* comp;
        int team;  // 0 this cabinet's team, 1 the other
    } plates[] = {{"blue", 0}, {"green", 0}, {"no_entry_blue", 0}, {"red", 1}, {"no_entry_red", 1}};
    for (const auto& [comp, team] : plates)
        for (int place = 0; place < 12; ++place) {
                float at[2];
                gsrw_place_pos(team, place, at);
                const Box plate = comp_box(rw, comp).moved(at[0], at[1]);
                ASSERT_FALSE(comp_box(rw, comp).empty()) << comp;
                EXPECT_FALSE(overlap(end, plate)) << comp << " of place " << place << " " << str(plate) << " under " << str(end);
            }
    for (const char* comp : {"table", "info_guide", "r_rslt_win", "mvp"})
        EXPECT_FALSE(overlap(end, comp_box(rw, comp))) << comp << " " << str(comp_box(rw, comp));
    // The loading screen: its ranking column's panels on their regions (drawn about their
    // centre), and the tips.
    const AetWScene ld = gsld_art_layout_bank()[0];
    for (int k = 1; k <= 7; ++k) {
        const float cx = (GSLD_ART_RANK_X + GSLD_ART_RANK_W / 2) * GSLD_ART_SX;
        const float cy = (GSLD_ART_RANK_Y0 - 18.0f * float(k) + GSLD_ART_RANK_H / 2) * GSLD_ART_SY;
        for (const char* comp : {"ranking_title", "ranking_zenkoku", "ranking_tenpo", "ranking_eve", "ranking_uni"}) {
            const Box panel = comp_box(ld, comp).moved(cx, cy);
            EXPECT_FALSE(overlap(end, panel)) << comp << " at row " << k << " " << str(panel);
        }
    }
    EXPECT_FALSE(overlap(end, comp_box(ld, "tips")));
    // The mode select's entries and end button, and the exercise page's panels.
    const std::vector<AetWScene> ms = ms_art_layout_bank();
    for (const char* comp : {"m_btn_cpu", "m_btn_zenkoku", "m_btn_custom", "m_btn_event", "m_btn_end"})
        EXPECT_FALSE(overlap(end, comp_box(ms[1], comp))) << comp;
    for (const char* comp : {"info_kojin", "info_tennai", "btn_kojin", "btn_tennai", "btn_menu"})
        EXPECT_FALSE(overlap(end, comp_box(ms[3], comp))) << comp;
}

// The frame's header pieces (the count-down bar, the consumption notices) lie in the
// header, above the mode select's profile tabs and slots that stand under it.
TEST(ScreenOverlap, FrameHeaderPiecesStayOffTheModeSelectStrip) {
    const std::vector<AetWScene> sub = entry_art_sub_layout_bank();
    ASSERT_GT(sub.size(), 1u);
    const AetWScene& frame = sub[1];
    const std::vector<AetWScene> ms = ms_art_layout_bank();
    std::vector<std::pair<std::string, Box>> strip;
    for (const char* comp : {"friend_tab_friend", "friend_tab_sobi"}) strip.emplace_back(comp, comp_box(ms[1], comp));
    for (int k = 0; k < 4; ++k) {
        const MsArtRect r = ms_art_px(ms_art_slot_rect(k));
        strip.emplace_back("slot " + std::to_string(k), Box{r.x, r.y, r.x + r.w, r.y + r.h});
    }
    for (const auto& [name, box] : strip) ASSERT_FALSE(box.empty()) << name;
    for (const char* comp : {"time_count_01", "time_count_02", "time_count_03", "time_count_04", "cons_sst", "cons_gp"}) {
        const Box piece = comp_box(frame, comp);
        ASSERT_FALSE(piece.empty()) << comp;
        for (const auto& [name, box] : strip) EXPECT_FALSE(overlap(piece, box)) << comp << " " << str(piece) << " over " << name << " " << str(box);
        // Nor over the frame's own title plate.
        EXPECT_FALSE(overlap(piece, comp_box(frame, "title_base"))) << comp;
    }
}

// Each frame of the sub-monitor (the card entry's and mode select's, the co-operative
// pages', the event reports') keeps its header pieces (the count-down's warnings, the
// consumption notices with their words) clear of the credit panel the overlay draws over
// the header's middle, of the frame's title plate and (the notices) of its time's plate.
TEST(ScreenOverlap, FramesHeaderPiecesStandClearOfTheCreditPanel) {
    const AetWScene overlay = overlay_art_layout_bank({})[17];
    Box credit;
    for (const char* comp : {"st_credit", "base", "button_on", "bonus_get", "limit"}) {
        const Box b = comp_box(overlay, comp);
        ASSERT_FALSE(b.empty()) << comp;
        credit = {std::min(credit.x0, b.x0), std::min(credit.y0, b.y0), std::max(credit.x1, b.x1), std::max(credit.y1, b.y1)};
    }
    const struct {
        const char* name;
        AetWScene frame;
    } frames[] = {{"entry", entry_art_sub_layout_bank()[1]}, {"co-operative", ms_coop_art_layout_bank({})[1]},
                  {"event", sevs_art_layout_bank()[2]}};
    for (const auto& f : frames) {
        SCOPED_TRACE(f.name);
        const Box time = comp_box(f.frame, "time_base"), title = comp_box(f.frame, "title_base");
        ASSERT_FALSE(time.empty());
        ASSERT_FALSE(title.empty());
        for (const char* comp : {"time_count_01", "time_count_02", "time_count_03", "time_count_04", "cons_sst", "cons_gp"}) {
            const Box piece = comp_box(f.frame, comp);
            ASSERT_FALSE(piece.empty()) << comp;
            EXPECT_FALSE(overlap(piece, credit)) << comp << " " << str(piece) << " under the credit panel " << str(credit);
            // The warnings underline the time's plate; the notices stand beside it.
            if (std::string(comp).rfind("cons_", 0) == 0) {
                EXPECT_FALSE(overlap(piece, time)) << comp << " " << str(piece) << " over the time " << str(time);
            }
            EXPECT_FALSE(overlap(piece, title)) << comp << " " << str(piece) << " over the title " << str(title);
        }
    }
}

// The exercise page: the plates' words on their own plates, none over another panel part.
TEST(ScreenOverlap, ExercisePanelPartsStandApart) {
    const AetWScene ex = ms_art_layout_bank()[3];
    for (const char* c : {"K", "T"}) {
        const std::string s = c;
        const std::vector<std::string> parts = {"sel_mnv_txt_cpuset_" + s, "sel_mnv_txt_yousei_" + s, "sel_mnv_txt_tokusyu_" + s,
                                                s == "K" ? "btn_kojin" : "btn_tennai", "btn_yaji_" + s + "L2",
                                                "btn_yaji_" + s + "R2", "btn_toggle_" + s + "_1", "btn_toggle_" + s + "_2"};
        for (size_t i = 0; i < parts.size(); ++i)
            for (size_t j = i + 1; j < parts.size(); ++j) {
                const Box a = comp_box(ex, parts[i]), b = comp_box(ex, parts[j]);
                ASSERT_FALSE(a.empty()) << parts[i];
                EXPECT_FALSE(overlap(a, b)) << parts[i] << " " << str(a) << " and " << parts[j] << " " << str(b);
            }
    }
}

// The hint's prompt button, shown in the battle while a hint is offered, stands over the hint
// window's left end and clear of the battle HUD's pieces around it: the defeat window, the
// boarding prompt, the weapon panel, the pilot's plate and both maps (the small one, and the
// large one of the sortie wait and the size button). Its touch region is its plate.
TEST(ScreenOverlap, TheHintPromptStandsClearOfTheBattleHud) {
    const std::vector<AetWScene> bank = overlay_art_layout_bank({});
    ASSERT_GT(bank.size(), 72u);
    const Box prompt = comp_box(bank[72], "btn_hinfo");
    ASSERT_FALSE(prompt.empty());
    const Box window{317, 371, 317 + 390, 371 + 100};
    EXPECT_TRUE(overlap(prompt, Box{window.x0, 0, window.x1, 600})) << "over the hint window " << str(prompt);
    EXPECT_LE(prompt.y1, window.y0) << "above the window's text " << str(prompt);
    auto square = [](const float* centre, float size) {
        return Box{centre[0] - size / 2, centre[1] - size / 2, centre[0] + size / 2, centre[1] + size / 2};
    };
    const struct {
        const char* name;
        Box b;
    } hud[] = {
        {"defeat window", {kDefeatArtX, kDefeatArtY, kDefeatArtX + kDefeatArtW, kDefeatArtY + kDefeatArtH}},
        {"boarding prompt", {kCockpitArtPromptX, kCockpitArtPromptY, kCockpitArtPromptX + kCockpitArtPromptW,
                             kCockpitArtPromptY + kCockpitArtPromptH}},
        {"weapon panel", {kWeaponArtPanelX, kWeaponArtPanelY, kWeaponArtPanelX + kWeaponArtPanelW, kWeaponArtPanelY + kWeaponArtPanelH}},
        {"pilot plate", {kCockpitArtPlateX, kCockpitArtPlateY, kCockpitArtPlateX + kCockpitArtPlateW, kCockpitArtPlateY + kCockpitArtPlateH}},
        {"small map", square(kConsoleSmall, kMapViewSize[0])},
        {"large map", square(kConsoleLarge, kMapViewSize[1])},
        {"sortie wait's map", square(kConsoleSortie, kMapViewSize[1])},
    };
    for (const auto& h : hud) EXPECT_FALSE(overlap(prompt, h.b)) << h.name << " " << str(h.b) << " under the prompt " << str(prompt);
}


// While the pilot waits to sortie the large map stands at the console's right (the size
// button's large map lies inside that square): every piece of the pilot's plate, its name and
// title cells and the hint's information window, all shown at the battle's start, stand
// clear of it. The plate is whole under the map's foot (no corner left out), and what it
// holds stands apart inside it: the avatar, the name over the title, the ribbon row, the
// armour bar and the emblem.
TEST(ScreenOverlap, TheSortieWaitsMapLeavesThePilotPlateAndTheHintWindowClear) {
    const std::vector<AetWScene> bank = tgif_art_layout_bank({});
    ASSERT_GT(bank.size(), 61u);
    auto square = [](const float* centre, float size) {
        return Box{centre[0] - size / 2, centre[1] - size / 2, centre[0] + size / 2, centre[1] + size / 2};
    };
    const Box maps[2] = {square(kConsoleSortie, kMapViewSize[1]), square(kConsoleLarge, kMapViewSize[1])};
    std::vector<std::pair<std::string, Box>> parts;
    int plate = 0;
    for (const std::string& comp : root_comps(bank[5]))
        for (const Box& b : comp_pieces(bank[5], comp)) {
            parts.emplace_back(comp, b);
            plate += comp == "base";
        }
    EXPECT_GE(plate, 1) << "the plate's pieces";
    const std::vector<Box> window = comp_pieces(bank[61], "win_information");
    ASSERT_FALSE(window.empty());
    for (const Box& b : window) parts.emplace_back("hint window", b);
    parts.emplace_back("name cell", Box{kCockpitArtNameX, kCockpitArtNameY, kCockpitArtNameX + kCockpitArtNameW,
                                        kCockpitArtTitleY + kCockpitArtTitlePx});
    parts.emplace_back("ribbon row", Box{kCockpitArtRibbonX, kCockpitArtRibbonY, kCockpitArtRibbonX + kCockpitArtRibbonW,
                                         kCockpitArtRibbonY + kCockpitArtRibbonPx});
    for (const Box& map : maps)
        for (const auto& [name, b] : parts) EXPECT_FALSE(overlap(map, b)) << name << " " << str(b) << " under the map " << str(map);
    // The plate still spans its width along the bottom, where the armour bar lies.
    Box bottom;
    for (const Box& b : comp_pieces(bank[5], "base"))
        bottom = {std::min(bottom.x0, b.x0), std::min(bottom.y0, b.y1 - 1), std::max(bottom.x1, b.x1), std::max(bottom.y1, b.y1)};
    EXPECT_EQ(bottom.x0, kCockpitArtPlateX);
    EXPECT_EQ(bottom.x1, kCockpitArtPlateX + kCockpitArtPlateW);
    const Box whole = comp_box(bank[5], "base");
    EXPECT_EQ(comp_pieces(bank[5], "base").size(), 1u) << "one plate, no corner left out";
    EXPECT_EQ(whole.y0, kCockpitArtPlateY);
    EXPECT_EQ(whole.y1, kCockpitArtPlateY + kCockpitArtPlateH);
    for (const Box& map : maps) EXPECT_GE(whole.y0, map.y1) << "the plate under the map's foot";
    const std::pair<const char*, Box> inside[] = {
        {"avatar", {kCockpitArtPlateX + 6, kCockpitArtPlateY + 6, kCockpitArtPlateX + 6 + kCockpitArtAvatarPx,
                    kCockpitArtPlateY + 6 + kCockpitArtAvatarPx}},
        {"name cell", {kCockpitArtNameX, kCockpitArtNameY, kCockpitArtNameX + kCockpitArtNameW, kCockpitArtTitleY + kCockpitArtTitlePx}},
        {"ribbon row", {kCockpitArtRibbonX, kCockpitArtRibbonY, kCockpitArtRibbonX + kCockpitArtRibbonW, kCockpitArtRibbonY + kCockpitArtRibbonPx}},
        {"armour bar", {kCockpitArtArmorX, kCockpitArtArmorY, kCockpitArtArmorX + kCockpitArtArmorW, kCockpitArtArmorY + kCockpitArtArmorH}},
        {"emblem", {kCockpitArtEmblemX, kCockpitArtEmblemY, kCockpitArtEmblemX + kCockpitArtEmblemPx, kCockpitArtEmblemY + kCockpitArtEmblemPx}},
    };
    for (size_t i = 0; i < std::size(inside); ++i) {
        const Box& b = inside[i].second;
        EXPECT_TRUE(b.x0 >= whole.x0 && b.x1 <= whole.x1 && b.y0 >= whole.y0 && b.y1 <= whole.y1) << inside[i].first << " " << str(b);
        for (size_t j = i + 1; j < std::size(inside); ++j)
            EXPECT_FALSE(overlap(b, inside[j].second)) << inside[i].first << " " << str(b) << " over " << inside[j].first;
    }
    // The barrier's bar under the armour bar, and the boost's flash under that, stay on the plate too.
    for (const char* bar : {"gauge_barrier_base", "gauge_boost_full"}) {
        const Box b = comp_box(bank[5], bar);
        ASSERT_FALSE(b.empty()) << bar;
        EXPECT_LE(b.y1, whole.y1) << bar << " " << str(b);
    }
}

// The mode select's bonus badges: each badge object's column (five badges tall) and its up
// arrow inside its entry and clear of everything else the entry shows: the name, each status
// or closed plate, the second battle's hours, the rule marks along the foot (each as wide as
// its mark's picture), the co-operative entry's difficulty mark and shard badge.
TEST(ScreenOverlap, ModeSelectBadgesStandClearOfTheirEntrysParts) {
    auto px = [](const MsArtRect& r) {
        const MsArtRect p = ms_art_px(r);
        return Box{p.x, p.y, p.x + p.w, p.y + p.h};
    };
    auto label = [](const char* sprite) {
        const TextArtPlaced& l = ms_art_label(sprite);
        EXPECT_EQ(l.label.sprite, sprite);
        return Box{float(l.x), float(l.y), float(l.x + l.label.w), float(l.y + l.label.h)};
    };
    auto node = [](float x, float y, float w, float h) { return Box{x * MS_ART_SX, y * MS_ART_SY, x * MS_ART_SX + w, y * MS_ART_SY + h}; };
    const struct {
        int object, entry;
        std::vector<const char*> labels;
    } cases[] = {
        {37, 1, {"ms_lbl_zenkoku", "ms_lbl_closed_zen"}},  // the closed notes too, though no badge shows with them
        {40, 2, {"ms_lbl_zenkoku_2", "ms_lbl_closed_zen2"}},
        {48, 4, {"ms_lbl_event", "ms_lbl_scramble", "ms_lbl_no_event", "ms_lbl_event_off", "ms_lbl_event_plan",
                 "ms_lbl_event_today", "ms_lbl_event_now", "ms_lbl_event_end"}},
        {58, 6, {"ms_lbl_coop", "ms_lbl_no_coop", "ms_lbl_coop_off", "ms_lbl_coop_plan", "ms_lbl_coop_today",
                 "ms_lbl_coop_now", "ms_lbl_coop_end", "ms_lbl_shard"}},  // the plates clear of the difficulty mark too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        const Box entry = px(ms_art_entry_rect(c.entry)), column = px(ms_art_badge_rect(c.object)),
                  up = px(ms_art_badge_up_rect(c.object));
        EXPECT_NEAR(column.y1 - column.y0, 5.0f * MS_ART_BONUS_H, 0.5f);
        std::vector<std::pair<std::string, Box>> parts;
        for (const char* l : c.labels) parts.emplace_back(l, label(l));
        const MsArtRect k = ms_art_rule_node_rect(c.entry), n = ms_art_note_rect(c.entry);
        if (c.entry == 1 || c.entry == 2)
            for (int i = 0; i < 4; ++i)
                parts.emplace_back("rule mark " + std::to_string(i), node(k.x + 20.0f * float(i), k.y, MS_ART_BADGE_W, MS_ART_BADGE_H));
        if (c.entry == 2)  // "開催時間：HH:MM〜HH:MM" in the line cell, two lines
            parts.emplace_back("hours", node(n.x + 2, n.y + 4, 6 * MS_ART_LINE_CELL + 10 * 0.6f * MS_ART_LINE_CELL,
                                             (n.h - 3) * MS_ART_SY + MS_ART_LINE_CELL));
        if (c.entry == 6) {
            const MsArtRect r = ms_art_entry_rect(6);
            const Box difficulty = node(MS_ART_DIFFICULTY_X, r.y + 8, MS_ART_DIFFICULTY_W, MS_ART_DIFFICULTY_H);
            EXPECT_LE(difficulty.x1, entry.x1);
            parts.emplace_back("difficulty", difficulty);
        }
        EXPECT_FALSE(overlap(column, up));
        for (const Box* pb : {&column, &up}) {
            const Box& b = *pb;
            EXPECT_GE(b.x0, entry.x0);
            EXPECT_LE(b.x1, entry.x1);
            EXPECT_GE(b.y0, entry.y0);
            EXPECT_LE(b.y1, entry.y1);
            for (const auto& [name, part] : parts)
                EXPECT_FALSE(overlap(b, part)) << (pb == &column ? "column " : "arrow ") << str(b) << " over " << name << " " << str(part);
        }
        if (c.entry == 6) {
            for (const auto& [name, part] : parts) {
                if (name != "difficulty") {
                    EXPECT_FALSE(overlap(parts.back().second, part)) << "the difficulty mark over " << name;
                }
                if (name == "ms_lbl_shard") continue;
                EXPECT_FALSE(overlap(label("ms_lbl_shard"), part)) << "the shard badge over " << name;
            }
        }
    }
}


// The co-operative results' title plate in the header stands clear of the record list's
// outcome banners of both teams (each banner's two sizes).
TEST(ScreenOverlap, CoopResultsTitleStandsClearOfTheOutcomeBanners) {
    const MsArtRect t = ms_art_px(MS_COOP_TITLE_RECT);
    const Box title{t.x, t.y, t.x + t.w, t.y + t.h};
    const AetWScene rw = gsrw_art_scene();
    for (const char* team : {"b", "r"})
        for (const char* outcome : {"win", "lose"})
            for (const char* size : {"", "_s"}) {
                const std::string comp = std::string(team) + "_rslt_" + outcome + size;
                const Box banner = comp_box(rw, comp);
                ASSERT_FALSE(banner.empty()) << comp;
                EXPECT_FALSE(overlap(title, banner)) << comp << " " << str(banner) << " under the title " << str(title);
            }
}


// The sortie point page's map key stands in the column right of the map: clear of the map
// (with its rim), the point's panel and the buttons and navigator below, its words inside it.
TEST(ScreenOverlap, SortieMapKeyStandsRightOfTheMap) {
    auto px = [](const GameSeqArtRect& r, float grow = 0) {
        const GameSeqArtRect p = sortie_art_px({r.x - grow, r.y - grow, r.w + 2 * grow, r.h + 2 * grow});
        return Box{p.x, p.y, p.x + p.w, p.y + p.h};
    };
    const Box key = px(SORTIE_ART_KEY_RECT);
    const struct {
        const char* name;
        Box b;
    } others[] = {{"map", px(SORTIE_ART_MAP_RECT, 2)}, {"point panel", px(SORTIE_ART_INFO_RECT)},
                  {"next", px(SORTIE_ART_NEXT_RECT)},   {"back", px(SORTIE_ART_BACK_RECT)},
                  {"navigator", px(SORTIE_ART_NAVI_RECT)}, {"title", px(SORTIE_ART_TITLE_RECT)}};
    for (const auto& o : others) EXPECT_FALSE(overlap(key, o.b)) << o.name << " " << str(o.b) << " under the key " << str(key);
    for (int k = -1; k < SORTIE_ART_KEY_COUNT; ++k) {
        const TextArtPlaced& l = sortie_art_label(sortie_art_key_sprite(k));
        ASSERT_EQ(l.label.sprite, sortie_art_key_sprite(k));
        const Box word{float(l.x), float(l.y), float(l.x + l.label.w), float(l.y + l.label.h)};
        EXPECT_TRUE(word.x0 >= key.x0 && word.y0 >= key.y0 && word.x1 <= key.x1 && word.y1 <= key.y1)
            << l.label.sprite << " " << str(word) << " outside the key " << str(key);
        if (k >= 0) {
            EXPECT_FALSE(overlap(word, px(sortie_art_key_rect(k)))) << "the word over its mark";
        }
    }
}

// The scramble record window (every pilot for himself): this cabinet's player's large card,
// the nine rivals' cards in their row and the ten-place list stand apart, as the window
// places them (each composition at its region's centre, the own card at the code's square);
// each list row keeps to its table, its momentum mark to its row's end, and nothing of it
// lies under the end-play button.
TEST(ScreenOverlap, ScrambleRecordCardsListAndOwnCardStandApart) {
    const AetWScene sc = gsrw_art_scramble_scene();
    auto centre = [](const GsrwArtRect& r) { return std::pair<float, float>{r.x + r.w / 2, r.y + r.h / 2}; };
    const float os = GSRW_ART_SC_OWN_S;
    const Box own = comp_box(sc, "green").moved(GSRW_ART_SC_OWN_X + os / 2, GSRW_ART_SC_OWN_Y + os / 2);
    ASSERT_FALSE(own.empty());
    EXPECT_TRUE(own.x0 >= GSRW_ART_SC_OWN_X - 0.5f && own.y0 >= GSRW_ART_SC_OWN_Y - 0.5f &&
                own.x1 <= GSRW_ART_SC_OWN_X + os + 0.5f && own.y1 <= GSRW_ART_SC_OWN_Y + os + 0.5f)
        << "the own card " << str(own) << " outside its square";
    const Box table = comp_box(sc, "table");
    ASSERT_FALSE(table.empty());
    const Box end = end_button();
    std::vector<std::pair<std::string, Box>> cards;
    for (int k = 0; k < GSRW_ART_SC_CARDS; ++k) {
        const auto [cx, cy] = centre(gsrw_art_sc_card(k));
        cards.push_back({"card " + std::to_string(k + 1), comp_box(sc, "red").moved(cx, cy)});
        cards.push_back({"friend button " + std::to_string(k + 1), comp_box(sc, "btn_plus_r").moved(cx, cy)});
    }
    for (size_t i = 0; i < cards.size(); i += 2) {
        const Box& c = cards[i].second;
        ASSERT_FALSE(c.empty());
        EXPECT_FALSE(overlap(c, own)) << cards[i].first << " " << str(c) << " over the own card";
        EXPECT_FALSE(overlap(c, table)) << cards[i].first << " " << str(c) << " over the list";
        EXPECT_FALSE(overlap(c, end)) << cards[i].first << " under the end button";
        const Box& b = cards[i + 1].second;
        EXPECT_TRUE(b.x0 >= c.x0 && b.y0 >= c.y0 && b.x1 <= c.x1 && b.y1 <= c.y1) << cards[i + 1].first << " off its card";
        if (i + 2 < cards.size()) {
            EXPECT_FALSE(overlap(c, cards[i + 2].second)) << cards[i].first << " over the next";
        }
    }
    EXPECT_FALSE(overlap(own, table)) << "the own card " << str(own) << " over the list " << str(table);
    EXPECT_FALSE(overlap(comp_box(sc, "info_guide"), end));
    Box last;
    for (int k = 0; k < GSRW_ART_SC_ROWS; ++k) {
        const auto [rx, ry] = centre(gsrw_art_sc_row(k));
        const Box row = comp_box(sc, "list_red").moved(rx, ry);
        EXPECT_TRUE(row.x0 >= table.x0 && row.y0 >= table.y0 && row.x1 <= table.x1 && row.y1 <= table.y1)
            << "row " << k + 1 << " " << str(row) << " off the table " << str(table);
        if (k > 0) {
            EXPECT_FALSE(overlap(row, last)) << "row " << k + 1 << " over the one above";
        }
        const auto [mx, my] = centre(gsrw_art_sc_momentum(k));
        const Box mark = comp_box(sc, "ikioi_s_03").moved(mx, my);
        EXPECT_TRUE(mark.x0 >= row.x0 && mark.x1 <= row.x1 && mark.y0 >= row.y0 - 2 && mark.y1 <= row.y1 + 2)
            << "momentum " << k + 1 << " " << str(mark) << " off its row " << str(row);
        last = row;
    }
}

// The co-operative experience page's level row: the level's caption, its figure (up to three
// places, right-aligned on its node), the level-up banner, the experience's caption, its two
// figures (five places each) with the slash between them, each in a place of its own; the
// new-items banner clear of the experience gained's digits above.
TEST(ScreenOverlap, CoopExperienceLevelRowPartsStandApart) {
    auto box = [](const TextArtPlaced& l) {
        return Box{float(l.x), float(l.y), float(l.x + l.label.w), float(l.y + l.label.h)};
    };
    auto px = [](const RsltArtRect& r) {
        const RsltArtRect p = rslt_art_px(r);
        return Box{p.x, p.y, p.x + p.w, p.y + p.h};
    };
    auto figure = [&](float node_x, int places) {
        const RsltArtRect n = rslt_art_px({node_x, RSLT_ART_COOP_NUMBERS_Y, 0, 0});
        return Box{n.x - float(RSLT_ART_COOP_DIGIT_W * places), n.y, n.x, n.y + RSLT_ART_COOP_DIGIT_H};
    };
    const struct {
        const char* name;
        Box b;
    } parts[] = {{"level caption", box(rslt_art_label("rslt_lbl_coop_level"))},
                 {"level", figure(RSLT_ART_COOP_LEVEL_X, 3)},
                 {"level-up banner", px(RSLT_ART_COOP_LVUP_RECT)},
                 {"experience caption", box(rslt_art_label("rslt_lbl_coop_exp"))},
                 {"into the level", figure(RSLT_ART_COOP_INTO_X, 5)},
                 {"slash", box(rslt_art_label("rslt_lbl_coop_slash"))},
                 {"the level's need", figure(RSLT_ART_COOP_NEED_X, 5)}};
    for (size_t i = 0; i < std::size(parts); ++i)
        for (size_t j = i + 1; j < std::size(parts); ++j)
            EXPECT_FALSE(overlap(parts[i].b, parts[j].b)) << parts[i].name << " " << str(parts[i].b) << " over " << parts[j].name << " "
                                                          << str(parts[j].b);
    const RsltArtRect g = rslt_art_px({RSLT_ART_COOP_GETEXP_X, RSLT_ART_COOP_GETEXP_Y, 48, 0});
    const Box gained{g.x, g.y, g.x + g.w + RSLT_ART_COOP_DIGIT_W, g.y + RSLT_ART_COOP_DIGIT_H};
    EXPECT_FALSE(overlap(gained, px(RSLT_ART_COOP_LVUP_BONUS_RECT))) << "the new-items banner over the experience gained";
    EXPECT_FALSE(overlap(gained, box(rslt_art_label("rslt_lbl_coop_gained")))) << "the gained's caption";
}

// The co-operative experience page stands clear of the player plate the frame draws above it
// (its second layout, scene 3 of the co-operative bank) and of the co-operative frame's
// operator: every part of the page, from their layouts.
TEST(ScreenOverlap, CoopExperiencePageLeavesThePlateAndTheOperatorClear) {
    const std::vector<AetWScene> bank = rslt_art_union_layout_bank();
    ASSERT_GE(bank.size(), size_t(5));
    const Box plate = comp_box(bank[3], "chara_base");
    ASSERT_FALSE(plate.empty());
    const MsArtRect o = ms_art_px(MS_COOP_OPERATOR_RECT);
    const Box op{o.x, o.y, o.x + o.w, o.y + o.h};
    const AetWScene& page = bank[4];
    int parts = 0;
    for (const AetWLayer& root : page.comps.back().layers) {
        if (root.kind != 3) continue;
        const Box b = comp_box(page, root.name);
        if (b.empty()) continue;
        ++parts;
        EXPECT_FALSE(overlap(b, plate)) << root.name << " " << str(b) << " over the plate " << str(plate);
        EXPECT_FALSE(overlap(b, op)) << root.name << " " << str(b) << " over the operator " << str(op);
    }
    EXPECT_GE(parts, 10) << "the page's parts";
}

// The class points page's points figure (four places printed from its node) stands right of
// its クラスポイント caption, not on it or left of it, and the ace level right of the figure.
TEST(ScreenOverlap, ClassPointsFigureStandsRightOfItsCaption) {
    const TextArtPlaced& c = rslt_art_label("rslt_lbl_class_points");
    const Box caption{float(c.x), float(c.y), float(c.x + c.label.w), float(c.y + c.label.h)};
    const RsltArtRect n = rslt_art_px({RSLT_ART_CLASS_POINTS_X, RSLT_ART_CLASS_POINTS_Y, 0, 0});
    const RsltArtRect a = rslt_art_px({RSLT_ART_ACE_LEVEL_X, RSLT_ART_CLASS_POINTS_Y, 0, 0});
    const Box figure{n.x, n.y, n.x + 4 * 10, n.y + 12};  // "%4d" at the node's 10-pixel figures
    EXPECT_GE(figure.x0, caption.x1) << str(figure) << " not right of the caption " << str(caption);
    EXPECT_LE(figure.x0 - caption.x1, 24) << "the figure strays from its caption";
    EXPECT_TRUE(figure.y1 > caption.y0 && figure.y0 < caption.y1) << "the figure off the caption's line";
    EXPECT_GE(a.x, figure.x1) << "the ace level over the points";
    EXPECT_LE(a.x + 40, 1024 * 0.9f);
}

// A named touch region of the scene (its "region" composition), in screen pixels.
Box region_box(const AetWScene& s, const std::string& name) {
    Box out;
    for (const AetWLayer& root : s.comps.empty() ? std::vector<AetWLayer>{} : s.comps.back().layers) {
        if (root.kind != 3 || root.name != "region" || root.item < 0 || size_t(root.item) >= s.comps.size()) continue;
        for (const AetWLayer& l : s.comps[size_t(root.item)].layers) {
            if (l.name != name || l.item < 0 || size_t(l.item) >= s.pictures.size()) continue;
            const AetWPicture& p = s.pictures[size_t(l.item)];
            const float sx = constant(l.keys.scale_x, 1), sy = constant(l.keys.scale_y, 1);
            const float x = constant(l.keys.pos_x, 0) - constant(l.keys.anchor_x, 0) * sx;
            const float y = constant(l.keys.pos_y, 0) - constant(l.keys.anchor_y, 0) * sy;
            out = {x, y, x + p.width * sx, y + p.height * sy};
        }
    }
    return out;
}
bool inside(const Box& a, const Box& b) {
    return a.x0 >= b.x0 - 0.5f && a.y0 >= b.y0 - 0.5f && a.x1 <= b.x1 + 0.5f && a.y1 <= b.y1 + 0.5f;
}

// The team scramble record window: the window puts each team's cards and list rows at the
// centres of the layout's regions ("t_team_b", "t_enemy_r", "t_list_b", "t_list_r"), this
// cabinet's pilot's card among its team's. Every card (in each colour it can take, and an
// empty place's plates) keeps to its region, clear of the other cards, the table and the
// end-play button, its buttons on it; each list row keeps to the table under its own team's
// header bar, its momentum mark at its end; the team tag stands apart from all of them.
TEST(ScreenOverlap, TeamScrambleRecordCardsAndListsStandAtTheirRegions) {
    const AetWScene ts = gsrw_art_layout_bank({})[130];  // where the window's layout 0x20082 finds it
    const Box table = comp_box(ts, "table"), end = end_button(), tag = comp_box(ts, "y_team_vova");
    ASSERT_FALSE(table.empty());
    ASSERT_FALSE(tag.empty());
    EXPECT_FALSE(overlap(tag, end));
    EXPECT_FALSE(overlap(tag, comp_box(ts, "info_guide")));
    EXPECT_FALSE(overlap(comp_box(ts, "info_guide"), end));
    std::vector<Box> cards;
    for (int side = 0; side < 2; ++side) {
        const Box head = comp_box(ts, "index_regist");
        Box above;
        for (int k = 0; k < GSRW_ART_TS_PLACES; ++k) {
            const std::string n = std::to_string(k + 1), what = (side == 0 ? "own " : "other ") + n;
            const Box card = region_box(ts, (side == 0 ? "t_team_b" : "t_enemy_r") + n);
            ASSERT_FALSE(card.empty()) << what;
            const float cx = (card.x0 + card.x1) / 2, cy = (card.y0 + card.y1) / 2;
            for (const char* comp : side == 0 ? std::vector<const char*>{"blue", "green", "btn_plus_b", "btn_mark", "chat_m",
                                                                         "no_entry_blue", "no_entry_chara_blue"}
                                              : std::vector<const char*>{"red", "btn_plus_r", "no_entry_red", "no_entry_chara_red"}) {
                const Box b = comp_box(ts, comp).moved(cx, cy);
                ASSERT_FALSE(b.empty()) << comp;
                EXPECT_TRUE(inside(b, card)) << what << " " << comp << " " << str(b) << " off its card " << str(card);
            }
            EXPECT_FALSE(overlap(card, table)) << what << " " << str(card) << " over the table";
            EXPECT_FALSE(overlap(card, end)) << what << " under the end button";
            EXPECT_FALSE(overlap(card, tag)) << what << " under the team tag";
            for (const Box& c : cards) EXPECT_FALSE(overlap(card, c)) << what << " over another card";
            cards.push_back(card);
            const Box region = region_box(ts, (side == 0 ? "t_list_b" : "t_list_r") + n);
            ASSERT_FALSE(region.empty()) << what;
            const float rx = (region.x0 + region.x1) / 2, ry = (region.y0 + region.y1) / 2;
            const Box row = comp_box(ts, side == 0 ? "list_blue" : "list_red").moved(rx, ry);
            EXPECT_TRUE(inside(row, table)) << "row " << what << " " << str(row) << " off the table";
            EXPECT_TRUE(inside(row, region)) << "row " << what << " " << str(row) << " off its region " << str(region);
            if (k > 0) {
                EXPECT_FALSE(overlap(row, above)) << "row " << what << " over the one above";
            }
            // Under its own team's header bar, above the other team's.
            EXPECT_GE(row.y0, GSRW_ART_TS_HEAD_Y[side] + GSRW_ART_TS_HEAD_H) << "row " << what;
            if (side == 0) {
                EXPECT_LE(row.y1, GSRW_ART_TS_HEAD_Y[1]) << "row " << what;
            }
            const Box mark = comp_box(ts, "ikioi_s_03").moved(rx, ry);
            EXPECT_TRUE(mark.x0 >= row.x1 - GSRW_ART_TS_MOMENTUM_W && mark.x1 <= row.x1 && mark.y0 >= row.y0 - 2 && mark.y1 <= row.y1 + 2)
                << "momentum " << what << " " << str(mark) << " off its row's end " << str(row);
            above = row;
        }
        EXPECT_FALSE(head.empty());
    }
}

}  // namespace

// A chip window's stars (the most a chip has: two rows of five, each star its picture's size
// at the node's scale, the first moved by half the difference of the star's and the node
// cell's widths) stay on the name row's plate, inside the window: at full size they ran past
// its right end from four stars on and under the row from six.
TEST(ScreenOverlap, ChipWindowsTenStarsStayOnTheNameRow) {
    int found = 0;
    for (const AetWScene& s : cstm_demo_layout_scenes())
        for (const char* comp : {"win_soubi_chip", "win_shop_chip"}) {
            // The windows' compositions lie in a holder under the root, unmoved: their layers
            // are in screen pixels.
            const AetWComp* c = nullptr;
            for (const AetWComp& holder : s.comps)
                for (const AetWLayer& l : holder.layers)
                    if (l.kind == 3 && l.name == comp && l.item >= 0 && size_t(l.item) < s.comps.size()) c = &s.comps[size_t(l.item)];
            if (!c) continue;
            ++found;
            SCOPED_TRACE(comp);
            Box row;
            const AetWLayer* star = nullptr;
            for (const AetWLayer& l : c->layers) {
                if (l.name == "star_DM") star = &l;
                if (l.kind != 1 || l.item < 0 || size_t(l.item) >= s.pictures.size() || !l.params.empty() || l.name.find("_DM") != std::string::npos)
                    continue;
                const AetWPicture& pic = s.pictures[size_t(l.item)];
                if (pic.sources.empty() || pic.sources.front().empty()) continue;
                const float x = constant(l.keys.pos_x, 0), y = constant(l.keys.pos_y, 0);
                const Box b{x, y, x + pic.width * constant(l.keys.scale_x, 1), y + pic.height * constant(l.keys.scale_y, 1)};
                if (row.empty() || (b.x1 - b.x0) * (b.y1 - b.y0) > (row.x1 - row.x0) * (row.y1 - row.y0)) row = b;
            }
            ASSERT_NE(star, nullptr);
            ASSERT_FALSE(row.empty());
            const float k = constant(star->keys.scale_x, 1);  // the node's clear cell is 16 square
            const float px = float(CSTM_DEMO_CHIP_STAR_PX), x = constant(star->keys.pos_x, 0), y = constant(star->keys.pos_y, 0);
            const Box stars{x + k * (16 - px) / 2, y, x + k * ((16 - px) / 2 + 5 * px), y + k * 2 * px};
            EXPECT_GE(k * px, 9.0f) << "a star's size";
            EXPECT_TRUE(stars.x0 >= row.x0 && stars.x1 <= row.x1 && stars.y0 >= row.y0 && stars.y1 <= row.y1)
                << "stars " << str(stars) << " on the row " << str(row);
        }
    EXPECT_EQ(found, 2);
}
