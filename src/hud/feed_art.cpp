// The feed, banner, information panel, radio and announcement art: one flat-coloured box
// per composition, node layers where the panels attach their callbacks.
#include "hud/feed_art.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "hud/banner.h"
#include "hud/feed_display.h"
#include "hud/info_panel.h"
#include "hud/radio.h"
#include "ui2d/txt.h"
#include "render/spr.h"
#include "ui2d/text_art.h"

namespace {
constexpr uint32_t kTexW = 128, kTexH = 16;
constexpr float kCell = 10;
const char* const kCells[] = {"hud_feed_plate", "hud_feed_medal", "hud_feed_effect", "hud_feed_log",
                              "hud_feed_deco",  "hud_feed_banner", "hud_feed_btext", "hud_feed_info",
                              "hud_feed_announce", "hud_feed_radio"};
const uint32_t kColours[] = {FEED_ART_PLATE, FEED_ART_MEDAL_PLATE, FEED_ART_EFFECT, FEED_ART_LOG,
                             FEED_ART_DECO,  FEED_ART_BANNER,      FEED_ART_BANNER_TEXT, FEED_ART_INFO,
                             FEED_ART_ANNOUNCE, FEED_ART_RADIO};
enum Cell { C_PLATE, C_MEDAL, C_EFFECT, C_LOG, C_DECO, C_BANNER, C_BTEXT, C_INFO, C_ANNOUNCE, C_RADIO, C_COUNT };
uint32_t cell_x(int c) { return 1 + uint32_t(c) * 12; }

struct Box {
    int cell;
    float x, y, w, h;
    std::string name = "box";
    // A gauge node: a composition whose bar is full at the composition's first frame and
    // empty at its last, so that a panel holding the node's play head at a ratio shows it.
    bool gauge = false;
    // A node whose callback prints or draws at the node's own size: unscaled, at (x, y).
    bool unscaled = false;
    float opacity = 1;
};
Box node(const char* name, float x, float y) { return {C_BTEXT, x, y, kCell, kCell, name, false, true}; }
// An avatar node: the avatar (drawn 64 pixels wide before the node's scale) `px` pixels
// square, its anchor at (x, y).
Box avatar_node(const std::string& name, float x, float y, float px) {
    return {C_BTEXT, x, y, kCell * px / 64, kCell * px / 64, name, false, false};
}

// One scene of 1280 x 768 with a composition per name.
class Scene {
public:
    explicit Scene(const char* name) {
        s_.name = name;
        s_.width = 1280;
        s_.height = 768;
        s_.end = kFeedArtLoopFrames;
    }
    void comp(const std::string& name, float frames, const std::vector<Box>& boxes, bool loop = false,
              std::vector<AetWMarker> markers = {}) {
        if (!seen_.insert(name).second) return;
        AetWComp c;
        for (const Box& b : boxes) {
            AetWLayer l;
            l.name = b.name;
            l.item = picture(b.cell);
            l.start = 0;
            l.end = frames;
            if (b.gauge) {
                AetWLayer bar = l;
                bar.name = "bar";
                bar.keys.pos_x = AetWTrack::constant(b.x);
                bar.keys.pos_y = AetWTrack::constant(b.y);
                const float full = b.w / kCell, slope = -full / (frames - 1);
                bar.keys.scale_x = AetWTrack{{0, full, slope, frames - 1, 0, slope}};
                bar.keys.scale_y = AetWTrack::constant(b.h / kCell);
                l.kind = 3;
                l.item = int(s_.comps.size());
                s_.comps.push_back(AetWComp{{bar}});
                c.layers.push_back(l);
                continue;
            }
            l.keys.pos_x = AetWTrack::constant(b.x);
            l.keys.pos_y = AetWTrack::constant(b.y);
            l.keys.scale_x = AetWTrack::constant(b.unscaled ? 1.0f : b.w / kCell);
            l.keys.scale_y = AetWTrack::constant(b.unscaled ? 1.0f : b.h / kCell);
            l.keys.opacity = AetWTrack::constant(b.opacity);
            c.layers.push_back(l);
        }
        AetWLayer ref;
        ref.name = name;
        ref.kind = 3;
        ref.item = int(s_.comps.size());
        ref.start = 0;
        ref.end = frames;
        if (loop) ref.markers = {{kFeedArtLoopStart, "loop_st"}, {kFeedArtLoopEnd, "loop_end"}};
        if (!markers.empty()) ref.markers = std::move(markers);
        s_.comps.push_back(c);
        root_.layers.push_back(ref);
    }
    // A touch region (a layer of the "region" composition).
    void region(const std::string& name, float x, float y, float w, float h) {
        AetWLayer l;
        l.name = name;
        if (region_picture_ < 0) {  // regions are pictures without sources
            region_picture_ = int(s_.pictures.size());
            s_.pictures.push_back({uint16_t(kCell), uint16_t(kCell), 1, {}});
        }
        l.item = region_picture_;
        l.start = 0;
        l.end = kFeedArtLoopFrames;
        l.keys.pos_x = AetWTrack::constant(x);
        l.keys.pos_y = AetWTrack::constant(y);
        l.keys.scale_x = AetWTrack::constant(w / kCell);
        l.keys.scale_y = AetWTrack::constant(h / kCell);
        regions_.layers.push_back(l);
    }
    AetWScene done() {
        if (!regions_.layers.empty()) {
            AetWLayer ref;
            ref.name = "region";
            ref.kind = 3;
            ref.item = int(s_.comps.size());
            ref.start = 0;
            ref.end = kFeedArtLoopFrames;
            s_.comps.push_back(regions_);
            root_.layers.push_back(ref);
        }
        s_.comps.push_back(root_);
        return s_;
    }

private:
    int picture(int cell) {
        auto it = pictures_.find(cell);
        if (it != pictures_.end()) return it->second;
        const int index = int(s_.pictures.size());
        s_.pictures.push_back({uint16_t(kCell), uint16_t(kCell), 1, {kCells[cell]}});
        pictures_[cell] = index;
        return index;
    }
    AetWScene s_;
    AetWComp root_, regions_;
    int region_picture_ = -1;
    std::map<int, int> pictures_;
    std::set<std::string> seen_;
};

const std::vector<FeedArtEndWord> kEndWords = {
    {"end_timeover", "タイムオーバー"}, {"end_timeover_r", "タイムオーバー"}, {"def_success", "防衛成功"},
    {"core_success", "コア破壊成功"},   {"core_failure", "コア破壊失敗"},   {"union_success", "作戦成功"},
    {"end_tsc_bigwin", "大勝利"},       {"end_tsc_biglose", "大敗北"},      {"end_mission", "作戦終了"},
    {"end_mission_r", "作戦終了"},      {"np_complete", "NP達成"}};
const std::vector<FeedArtEndWord> kBannerWords = {
    {"win", "勝利"}, {"win_sp", "大勝利"}, {"lose", "敗北"}, {"lose_sp", "大敗北"}};
const std::vector<FeedArtEndWord> kStatusWords = {
    {"down", "ダウン"},       {"dead", "撃墜"},        {"start", "作戦開始"},   {"restart", "再出撃"}, {"recover", "復帰"},
    {"scr_comp", "COMPLETE"}, {"scr_exce", "EXCELLENT"}, {"scr_cool", "COOL"}, {"scr_fin", "FINISH"}};

// The team information and wave ranking rows (one layout with the feed). A row's plate is
// drawn about its region's centre; the panels' bases stand behind the rows at their places.
void pilot_rows(Scene& s) {
    const float w = kFeedArtRowW, h = kFeedArtRowH, l = -w / 2, t = -h / 2;
    const float name_x = l + kFeedArtRowNameDX, name_y = t + kFeedArtRowNameDY;
    const float rows_h = 3 * kFeedArtRowPitch + kFeedArtRowH;
    auto row_y = [](int i) { return kFeedArtRowY + kFeedArtRowPitch * float(i); };
    // The rows draw the avatar by its group's anchor (the canvas's bottom centre): the node
    // stands at the bottom centre of the avatar's square.
    const Box avatar = avatar_node("avatar_DM", l + 4 + kFeedArtRowAvatarW / 2, t + (h + kFeedArtRowAvatarPx) / 2, kFeedArtRowAvatarPx);
    // Teammates (the console variant): number, avatar, name, NP count and the armour and
    // barrier gauges on a blue plate; an empty row is a dark plate.
    const float bx = kFeedArtRowX - 4, by = kFeedArtRowY - 4, bw = w + 8, bh = rows_h + 8;
    s.comp("cnsl_info_tsc_bg.pic", 60,
           {{C_PLATE, bx, by, bw, 2}, {C_PLATE, bx, by + bh - 2, bw, 2}, {C_PLATE, bx, by, 2, bh}, {C_PLATE, bx + bw - 2, by, 2, bh}});
    s.comp("cnsl_info_tsc_noentry", kFeedArtLoopFrames, {{C_LOG, l, t, w, h}}, true);
    s.comp("cnsl_info_tsc_base", kFeedArtLoopFrames,
           {node("player_cnsl_infoname_DM", name_x, name_y),
            node("player_cnsl_infonp_DM", l + w - 44, name_y),
            node("player_cnsl_infonum_DM", l + w - 20, t + h - 18),
            {C_RADIO, l + kFeedArtRowGaugeDX, t + kFeedArtRowArmourDY, kFeedArtRowGaugeW, 6, "cnsl_info_tsc_gauge_arm", true},
            {C_EFFECT, l + kFeedArtRowGaugeDX, t + kFeedArtRowBarrierDY, kFeedArtRowGaugeW, 4, "cnsl_info_tsc_gauge_barr", true},
            avatar,
            {C_PLATE, l, t, w, h}},
           true);
    // A teammate down or in a special state: a tag over the plate's right end.
    s.comp("team_info_damage_kou", kFeedArtLoopFrames, {{C_BANNER, l + w - 8, t, 8, h}}, true);
    s.comp("team_info_damage_tai", kFeedArtLoopFrames, {{C_ANNOUNCE, l + w - 8, t, 8, h}}, true);
    // The top three pilots: rank icon, avatar, name and NP count on a blue (friend) or red
    // (enemy) plate, the count at the name's right as on a teammate's plate (its digits are
    // the gauge panel's, too tall for the plate's lower half); a gold edge and the NP count
    // in large digits while a pilot rides the wave; one to three momentum bars beside it.
    s.comp("nprank_base", 60, {{C_LOG, kFeedArtRowX - 4, kFeedArtRowY - 4, w + 44, 2 * kFeedArtRowPitch + h + 8}});
    for (const char* side : {"pop_player_cnsl_info", "pop_enemy"})
        s.comp(side, kFeedArtLoopFrames,
               {node("name_DM", name_x, name_y),
                node("np_DM", l + w - 44, name_y),
                node("rank_DM", l + w - 20, t + h - 18),
                avatar,
                {side[4] == 'p' ? C_PLATE : C_BANNER, l, t, w, h}},
               true);
    static const char* const kWave[3] = {"wave_rank1", "wave_rank2", "wave_rank3"};
    for (int i = 0; i < 3; ++i) s.comp(kWave[i], kFeedArtLoopFrames, {{C_MEDAL, kFeedArtRowX - 4, row_y(i), 4, h}}, true);
    s.comp("pop_flash", kFeedArtLoopFrames,
           {node("np_l_DM", l + w - 80, t + 2), {C_EFFECT, l, t, w, 2}, {C_EFFECT, l, t + h - 2, w, 2}}, true);
    static const char* const kMomentum[3] = {"ikioi_s_01", "ikioi_s_02", "ikioi_s_03"};
    for (int m = 0; m < 3; ++m) {
        std::vector<Box> bars;
        for (int b = 0; b <= m; ++b) bars.push_back({C_DECO, -10, 10 - 10 * float(b), 20, 6});
        s.comp(kMomentum[m], kFeedArtLoopFrames, bars, true);
    }
    static const char* const kRows[3] = {"t_1st", "t_2nd", "t_3rd"}, *const kMomentumRows[3] = {"t_ikioi_1st", "t_ikioi_2nd", "t_ikioi_3rd"};
    for (int i = 0; i < 3; ++i) {
        s.region(kRows[i], kFeedArtRowX, row_y(i), w, h);
        s.region(kMomentumRows[i], kFeedArtRowX + w + 4, row_y(i), 32, h);
    }
    static const char* const kMates[4] = {"t_teaminfo_a", "t_teaminfo_b", "t_teaminfo_c", "t_teaminfo_d"};
    for (int i = 0; i < 4; ++i) s.region(kMates[i], kFeedArtRowX, row_y(i), w, h);
}

AetWScene feed_scene() {
    Scene s("notice_feed");
    const Box plate{C_PLATE, 640 - kFeedArtPlateW / 2, 384 - kFeedArtPlateH / 2, kFeedArtPlateW, kFeedArtPlateH};
    s.comp("p_info", 600, {plate});
    for (uint32_t medal : {0x200u, 0x400u, 0x800u, 0x1000u}) {
        Box b = plate;
        b.cell = C_MEDAL;
        s.comp(feed_plate_comp(medal), 600, {b});
    }
    const Box effect{C_EFFECT, 630, 377, 20, 14};
    s.comp("ef_plus", 30, {effect});
    for (int i = 0; i < 1024; ++i)
        if (const char* comp = feed_effect_comp(i)) s.comp(comp, 30, {effect});
    s.comp("info", 60, {{C_LOG, 5, 60, 300, 75}});
    s.comp("chat", 60, {{C_LOG, 5, 140, 300, 75}});
    for (const char* deco : {"deco_copper", "deco_silver", "deco_gold", "deco_green"})
        s.comp(deco, 60, {{C_DECO, 1180, 600, 64, 64}});
    pilot_rows(s);
    return s.done();
}

AetWScene banner_info_scene() {
    Scene s("hud_info");
    // First: an end message shares no name with the banner's compositions.
    for (const FeedArtEndWord& e : feed_art_end_words())
        s.comp(e.comp, kFeedArtEndFrames, {{C_LOG, kFeedArtEndX, kFeedArtEndY, kFeedArtEndW, kFeedArtEndH}});
    const Box band{C_BANNER, 0, kFeedArtBannerY0, 1280, kFeedArtBannerY1 - kFeedArtBannerY0};
    const Box word{C_BTEXT, kFeedArtBannerWordX, kFeedArtBannerWordY, kFeedArtBannerWordW, kFeedArtBannerWordH};
    for (int kind = 0; kind < kBannerKinds; ++kind)
        for (int i = 0; const char* comp = hud_banner_comp(kind, i); ++i) {
            const std::string name = comp;
            if (name == "base" || name == "juice") {
                s.comp(name, 60, {band});
            } else if (name == "restart_time") {
                s.comp(name, 60, {{C_BTEXT, 600, 420, 80, 30}, {C_BTEXT, 600, 420, 40, 30, "time_l_DM"},
                                  {C_BTEXT, 640, 420, 40, 30, "time_s_DM"}});
            } else {
                // A result's word stays as long as the end message did.
                const bool result = std::any_of(kBannerWords.begin(), kBannerWords.end(),
                                                [&](const FeedArtEndWord& e) { return name == e.comp; });
                s.comp(name, result ? kFeedArtEndFrames : 60, {word});
            }
        }
    s.comp("geigekinum", 60,
           {{C_BTEXT, 560, 430, 40, 20, "geigekinum_before_DM"}, {C_BTEXT, 620, 430, 20, 20, "geigekinum_after01_DM"},
            {C_BTEXT, 640, 430, 20, 20, "geigekinum_after02_DM"}, {C_BTEXT, 660, 430, 20, 20, "geigekinum_after03_DM"}});
    const Box info{C_INFO, kFeedArtInfoX0, kFeedArtInfoY0, kFeedArtInfoX1 - kFeedArtInfoX0, kFeedArtInfoY1 - kFeedArtInfoY0};
    for (int id = 0; id < 28; ++id)
        if (const char* comp = hud_info_announce_comp(id)) s.comp(comp, id == 7 ? 61 : 60, {info});
    for (int id = 0; id < 5; ++id) s.comp(hud_info_happening_comp(id), 60, {{C_INFO, 440, 200, 400, 40}});
    s.comp("happning_count", kFeedArtLoopFrames,
           {{C_INFO, 1000, 100, 200, 20}, {C_INFO, 1000, 100, 20, 20, "txt_DM"}, {C_INFO, 1040, 100, 60, 20, "count1_DM"},
            {C_INFO, 1110, 100, 40, 20, "count2_DM"}},
           true);
    for (const char* comp : {"timeextend_def", "timeextend_atk"})
        s.comp(comp, 60, {{C_INFO, 540, 240, 200, 40}, {C_INFO, 560, 250, 40, 20, "tenum_l_DM"},
                          {C_INFO, 620, 250, 40, 20, "tenum_n_DM"}});
    s.comp("ndport_off", 60, {{C_INFO, 1000, 160, 200, 30}, {C_INFO, 1100, 165, 60, 20, "ndport_nm_off_DM"}});
    s.comp("ndport_on", 60, {{C_INFO, 1000, 160, 200, 30}, {C_INFO, 1100, 165, 60, 20, "ndport_nm_on_DM"}});
    s.comp("union_mes08", kFeedArtLoopFrames, {{C_INFO, 340, 320, 600, 30}}, true);
    for (const char* comp : {"order_info01", "order_info02", "order_info03"})
        s.comp(comp, kFeedArtLoopFrames,
               {{C_INFO, 1000, 300, 240, 60}, {C_INFO, 1010, 305, 40, 20, "residue_DM"},
                {C_INFO, 1060, 305, 40, 20, "nokori_DM"}, {C_INFO, 1110, 305, 40, 20, "inv_count1_DM"},
                {C_INFO, 1160, 305, 40, 20, "inv_count2_DM"}},
               true);
    s.comp("inv_cont", kFeedArtLoopFrames,
           {{C_INFO, 1000, 400, 240, 30}, {C_INFO, 1010, 405, 60, 20, "plant_DM"}, {C_INFO, 1080, 405, 40, 20, "nokori_DM"},
            {C_INFO, 1130, 405, 40, 20, "inv_count1_DM"}, {C_INFO, 1180, 405, 40, 20, "inv_count2_DM"}},
           true);
    for (int index = 0; index < 18; ++index)
        for (int which = 0; which < 2; ++which)
            if (const char* comp = hud_info_union_comp(index, which)) s.comp(comp, 60, {{C_INFO, 340, 260, 600, 50}});
    // The field markers' notices: a bunker's deploy notice of this cabinet's team ("b") or the
    // other ("r"), an intro from "point" and a loop, over its ten-second countdown bar; and
    // the "bunker lost" notice.
    for (const char* team : {"b", "r"}) {
        s.comp(std::string("ste_on_") + team, kFeedArtLoopFrames, {{C_INFO, 490, 170, 300, 36}}, false,
               {{0, "point"}, {kFeedArtLoopStart, "loop_st"}, {kFeedArtLoopEnd, "loop_end"}});
        Box bar{C_INFO, 490, 210, 300, 8};
        bar.gauge = true;
        s.comp(std::string("count_down_ste") + team, kFeedArtCountdownFrames, {bar});
    }
    s.comp("bunkerlost", 60, {{C_INFO, 490, 170, 300, 36}});
    return s.done();
}

AetWScene announce_scene() {
    Scene s("announce");
    char buf[64];
    for (int slot = 0; slot < 5; ++slot)
        for (int side = 0; side < 3; ++side)
            for (int expr = 0; expr < 3; ++expr) {
                const char* comp = announce_comp(slot, side, expr, true, buf, sizeof buf);
                if (!comp) continue;
                std::vector<Box> boxes{{C_ANNOUNCE, 340.0f + 20 * float(slot), 560, 120, 80}};
                if (slot == 0) boxes.push_back({C_ANNOUNCE, 480, 580, 400, 40, "txt01_DM"});
                s.comp(comp, kFeedArtLoopFrames, boxes, true);
            }
    return s.done();
}

AetWScene radio_scene() {
    Scene s("radio");
    for (int ch = 0; ch < 2; ++ch)
        for (int side = 0; side < 3; ++side) {
            const float x = ch == 0 ? 20 : 960;
            s.comp(radio_row_name(ch, side, 0), 60,
                   {{C_RADIO, x, 200, 300, 80}, avatar_node(radio_row_name(ch, side, 4), x, 200, 64),
                    {C_RADIO, x + 70, 230, 220, 40, radio_row_name(ch, side, 5)},
                    {C_RADIO, x + 70, 205, 150, 20, radio_row_name(ch, side, 6)}});
            for (int plate = 1; plate <= 3; ++plate)
                s.comp(radio_row_name(ch, side, plate), 60,
                       {{C_RADIO, x, 285, 300, 20}, {C_RADIO, x + 10, 287, 280, 16, radio_row_name(ch, side, 6 + plate)}});
        }
    return s.done();
}

// The solo quit button and the touch panel's tab bar (0x2002F): three tabs along the
// bottom left of the touch panel's 1024 x 600, their grey filters, and the option
// window's two window switches.
AetWScene solo_scene() {
    Scene s("solo_quit");
    s.comp("btn_solo", kFeedArtLoopFrames, {{C_BTEXT, 0, 302, 74, 62}}, true);
    s.region("t_solo", 0, 302, 74, 62);
    s.comp("btn_bg", kFeedArtLoopFrames, {{C_LOG, 0, 520, 420, 80}});
    const char* tabs[3] = {"rank", "chat", "opt"};
    for (int i = 0; i < 3; ++i) {
        const float x = 10 + 136 * float(i);
        const std::string t = tabs[i];
        s.comp("btn_" + t, kFeedArtLoopFrames, {{C_ANNOUNCE, x, 530, 126, 60}}, true);
        s.comp("btn_" + t + "_n", kFeedArtLoopFrames, {{C_INFO, x, 530, 126, 60}});
        // A tab the battle does not offer stays readable under a dark veil.
        s.comp("filter_btn_" + t, kFeedArtLoopFrames, {{C_LOG, x, 530, 126, 60, "box", false, false, 0.6f}}, true);
        s.region("t_" + t, x, 530, 126, 60);
    }
    s.comp("btn_opt_battle", kFeedArtLoopFrames, {{C_ANNOUNCE, 440, 460, 120, 50}}, true);
    s.comp("btn_opt_chat", kFeedArtLoopFrames, {{C_ANNOUNCE, 580, 460, 120, 50}}, true);
    s.region("t_win_battle", 440, 460, 120, 50);
    s.region("t_win_chat", 580, 460, 120, 50);
    return s.done();
}

}  // namespace

void feed_art_add_sprites(SprWriteBank& bank) {
    std::vector<uint32_t> px(size_t(kTexW) * kTexH, 0);
    for (int c = 0; c < C_COUNT; ++c)
        for (uint32_t y = 0; y < uint32_t(kCell) + 2; ++y)
            for (uint32_t x = 0; x < uint32_t(kCell) + 2; ++x) px[size_t(y) * kTexW + cell_x(c) - 1 + x] = kColours[c];
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(kTexW, kTexH, px));
    const int tex = int(bank.textures.size());
    bank.textures.push_back(t);
    bank.texture_names.push_back("hud_feed_art");
    for (int c = 0; c < C_COUNT; ++c) bank.sprites.push_back({kCells[c], tex, float(cell_x(c)), 1, kCell, kCell});
}

const uint32_t kFeedArtPlaceIcons[10] = {0x209F5, 0x209F6, 0x209F7, 0x20A07, 0x20A08,
                                         0x20A09, 0x20A0A, 0x20A0B, 0x20A0C, 0x20A06};
const uint32_t kFeedArtOwnPlaceIcons[7] = {0x209EA, 0x209EB, 0x209EC, 0x209ED, 0x209EE, 0x209EF, 0x209E9};

bool feed_art_add_row_icons(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    constexpr int kPx = FEED_ART_ICON_PX, kIcons = 15, kStride = kPx + 2;
    FitFont* f = font_of ? font_of(txt_font_file(TEXT_ART_LABEL_FONT)) : nullptr;
    bool ok = f != nullptr;
    const uint32_t tw = uint32_t(kStride * kIcons), th = uint32_t(kStride);
    std::vector<uint32_t> px(size_t(tw) * th, 0);
    for (int i = 0; i < kIcons; ++i) {
        const bool place = i < 10;
        const int figure = place ? i + 1 : i - 9;
        const uint32_t ground = !place ? FEED_ART_MEMBER : i == 0 ? FEED_ART_GOLD : i == 1 ? FEED_ART_SILVER : i == 2 ? FEED_ART_BRONZE : FEED_ART_PLACE;
        const int x0 = kStride * i + 1, y0 = 1;
        // A place on a disc, a member number on a square with a dark edge.
        for (int y = 0; y < kPx; ++y)
            for (int x = 0; x < kPx; ++x) {
                const float dx = float(x) + 0.5f - kPx / 2.0f, dy = float(y) + 0.5f - kPx / 2.0f;
                const bool in = !place || dx * dx + dy * dy <= (kPx / 2.0f) * (kPx / 2.0f);
                const bool edge = !place && (x == 0 || y == 0 || x == kPx - 1 || y == kPx - 1);
                if (in) px[size_t(y0 + y) * tw + size_t(x0 + x)] = edge ? FEED_ART_LOG : ground;
            }
        const std::string text = std::to_string(figure);
        std::vector<uint8_t> ink(size_t(kPx) * kPx, 0);
        if (f) {
            const int w = text_art_width(f, text.c_str(), FEED_ART_ICON_FIGURE);
            ok = text_art_draw(f, text.c_str(), FEED_ART_ICON_FIGURE, (kPx - w) / 2, (kPx - FEED_ART_ICON_FIGURE) / 2, ink, kPx, kPx) && ok;
        }
        for (int y = 0; y < kPx; ++y)
            for (int x = 0; x < kPx; ++x)
                if (const uint32_t a = ink[size_t(y) * kPx + size_t(x)]) {
                    // The figure's black over the ground, by its coverage.
                    uint32_t& d = px[size_t(y0 + y) * tw + size_t(x0 + x)];
                    d = text_art_ink_black(d, a);
                }
    }
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(tw, th, px));
    const int tex = int(bank.textures.size());
    bank.textures.push_back(t);
    bank.texture_names.push_back("hud_row_icons");
    // Each icon at its id; the own team's places from the 4th share the same discs.
    auto put = [&](uint32_t id, const char* format, int figure, int i) {
        const size_t at = size_t(spr_id_index(id));
        if (bank.sprites.size() <= at) bank.sprites.resize(at + 1, SprWriteSprite{"", 0, 0, 0, 0, 0});
        SprWriteSprite& slot = bank.sprites[at];
        if (!slot.name.empty() || slot.width > 0) return;  // another art's sprite: keep it
        char name[32];
        std::snprintf(name, sizeof name, format, figure);
        slot = {name, tex, float(kStride * i + 1), 1, float(kPx), float(kPx)};
    };
    for (int i = 0; i < kIcons; ++i)
        if (i < 10) put(kFeedArtPlaceIcons[i], "hud_row_place_%d", i + 1, i);
        else put(kFeedArtMemberIcons + uint32_t(i - 10), "hud_row_member_%d", i - 9, i);
    for (int k = 0; k < 7; ++k) put(kFeedArtOwnPlaceIcons[k], "hud_row_own_place_%d", k + 4, k + 3);
    return ok;
}

const std::vector<FeedArtEndWord>& feed_art_end_words() { return kEndWords; }
const std::vector<FeedArtEndWord>& feed_art_banner_words() { return kBannerWords; }
const std::vector<FeedArtEndWord>& feed_art_status_words() { return kStatusWords; }

std::vector<AetWScene> feed_art_layout_bank(std::vector<AetWScene> scenes) {
    aet_w_place(scenes, 2, feed_scene());
    aet_w_place(scenes, 3, banner_info_scene());
    aet_w_place(scenes, 14, announce_scene());
    aet_w_place(scenes, 19, radio_scene());
    aet_w_place(scenes, 47, solo_scene());
    return scenes;
}
