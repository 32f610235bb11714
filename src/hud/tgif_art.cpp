// The marker and cockpit art: one flat colour per cell, one box (or a few) per
// composition, the markers the pieces play between ("loop_st" 10, "stop" 20, "on" 25,
// "change" 30, "loop_end" 40, "end" 45, scene end 60).
#include "hud/tgif_art.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "hud/msg_comm.h"
#include "ui2d/txt.h"
#include "render/spr.h"
#include "ui2d/text_art.h"

namespace {
struct Cell {
    const char* name;
    uint32_t colour;
};
const Cell kCells[] = {{"hud_tgif_base", TGIF_ART_BASE},       {"hud_tgif_enemy", TGIF_ART_ENEMY},
                       {"hud_tgif_friend", TGIF_ART_FRIEND},   {"hud_tgif_others", TGIF_ART_OTHERS},
                       {"hud_tgif_flash", TGIF_ART_FLASH},     {"hud_tgif_label", TGIF_ART_LABEL},
                       {"hud_tgif_sight", TGIF_ART_SIGHT},     {"hud_tgif_obj", TGIF_ART_OBJECTIVE},
                       {"hud_tgif_cockpit", TGIF_ART_COCKPIT}, {"hud_tgif_armor", TGIF_ART_ARMOR}};
enum Pic { P_BASE, P_ENEMY, P_FRIEND, P_OTHERS, P_FLASH, P_LABEL, P_SIGHT, P_OBJ, P_COCKPIT, P_ARMOR, P_NODE, P_REGION };

std::vector<AetWPicture> pictures() {
    std::vector<AetWPicture> v;
    for (const Cell& c : kCells) v.push_back({16, 16, 1, {c.name}});
    // Nodes drawn by callbacks show the widgets' clear cell, so that the drawing reaches
    // their callbacks; touch regions are pictures without sources.
    v.push_back({16, 16, 1, {"hud_text"}});
    v.push_back({16, 16, 1, {}});
    return v;
}

struct Builder : AetWSceneBuilder {
    int32_t w, h;
    Builder(int32_t width, int32_t height)
        : AetWSceneBuilder({{10, "loop_st"},
                            {20, "stop"},
                            {25, "on"},
                            {30, "change"},
                            {40, "loop_end"},
                            {45, "end"},
                            {50, "loop_st2"},
                            {52, "loop_end2"},
                            {54, "loop_st3"}}),
          w(width),
          h(height) {}
    AetWScene done(const std::string& name) {
        AetWScene s = AetWSceneBuilder::done(name, pictures());
        s.width = w;
        s.height = h;
        return s;
    }
};

// A node drawn by its callback at (x, y), its top left, unscaled: the text takes the node's
// parameters (the label font at a cell of the node's height, up to 24 pixels, white).
AetWLayer node(const std::string& name, float x, float y, float h) {
    return aet_w_text(name, P_NODE, x, y, h < 24 ? h : 24, 0xFFFFFFFFu);
}
// An avatar node: the avatar (drawn 64 pixels wide before the node's scale) `px` pixels
// square with its top-left at (x, y).
AetWLayer avatar_node(const std::string& name, float x, float y, float px) {
    AetWLayer l = node(name, x, y, 24);
    l.keys.scale_x = l.keys.scale_y = AetWTrack::constant(px / 64);
    return l;
}

// A marker box centred on the scene's centre (64, 64), shifted by (dx, dy).
AetWLayer mark(int pic, float w, float h, float dx = 0, float dy = 0) {
    return aet_w_rect("box", pic, 64 - w / 2 + dx, 64 - h / 2 + dy, w, h);
}

AetWScene gauge_scene() {  // 0x20018
    Builder b(128, 128);
    // The bars under the marker's name (a 12-pixel line from 6 above the anchor), not over it.
    const float bar = kTgifArtBarDy;
    b.comp("gauge_base", {mark(P_BASE, kTgifArtBarW + 16, kTgifArtBarH + 4, 0, bar)});
    b.comp("gauge_enemy", {mark(P_ENEMY, kTgifArtBarW, kTgifArtBarH, 0, bar)});
    b.comp("gauge_friend", {mark(P_FRIEND, kTgifArtBarW, kTgifArtBarH, 0, bar)});
    b.comp("gauge_others", {mark(P_OTHERS, kTgifArtBarW, kTgifArtBarH, 0, bar)});
    for (const char* f : {"gauge_enemy_f", "gauge_others_f", "gauge_barrier_f"})
        b.comp(f, {mark(P_FLASH, kTgifArtBarW, 2, 0, bar - 6)});
    b.comp("friend", {mark(P_FRIEND, 12, 12, 0, -20)});
    b.comp("crown", {mark(P_OTHERS, 12, 8, 0, -30)});
    for (const char* c : {"rival_icon", "rival_icon_off", "clan_icon", "clan_icon_off"})
        b.comp(c, {mark(P_LABEL, 8, 8, 36, 0)});
    for (const char* c : {"ste_b", "ste_r", "ste"}) b.comp(c, {mark(P_OBJ, 8, 8, -36, 0)});
    for (const char* c : {"hakai", "teisi", "gekiha", "combo"}) b.comp(c, {mark(P_LABEL, 40, 10, 0, -40)});
    for (const char* cls : {"assault", "heavyarmed", "snipe", "support"})
        for (const char* side : {"_blue", "_red", "_blue_down", "_red_down"})
            b.comp(std::string(cls) + side, {mark(P_LABEL, 10, 10, -40, -10)});
    b.comp("eigen_red", {mark(P_ENEMY, 10, 10, -40, -10)});
    b.comp("gauge_barrier_base", {mark(P_BASE, kTgifArtBarW, 4, 0, bar + 8)});
    b.comp("gauge_barrier", {mark(P_FRIEND, kTgifArtBarW, 2, 0, bar + 8)});
    b.comp("nprank", {mark(P_OTHERS, 10, 10, 40, -10), node("nprank_DM", 99, 49, 10)});
    b.comp("tsc", {mark(P_OTHERS, 10, 10, 40, 10), node("tsc_dogtag_DM", 99, 69, 10)});
    b.comp("ste_R_time", {mark(P_OBJ, 20, 10, 0, 20), node("ste_R_DM", 54, 79, 10)});
    b.comp("btn_recycle", {mark(P_OBJ, 32, 16)});
    b.comp("gauge_re", {mark(P_OTHERS, 40, 4, 0, 10)});
    return b.done("tgif_gauges");
}

// 0x20040: the request icon over a robot that asked for something (the request's icon,
// drawn by its node, on a plate above the robot's gauges and labels).
AetWScene request_scene() {
    Builder b(128, 128);
    b.comp("request", {node("icon_DM", 54, -4, 20), mark(P_LABEL, 24, 24, 0, -58)});  // above the destroyed label
    return b.done("tgif_request");
}

AetWScene sight_scene() {  // 0x2000F
    Builder b(128, 128);
    b.comp("container", {mark(P_SIGHT, 4, 4, 0, 20)});
    b.comp("locked2", {mark(P_ENEMY, 24, 2, 0, 14)});
    b.comp("danger", {mark(P_ENEMY, 6, 6, 0, 26)});
    for (const char* c :
         {"select", "lock", "unlock", "lost", "no_enemy", "lock_ground", "unlock_ground", "lost_ground"})
        b.comp(c, {mark(P_SIGHT, 20, 20)});
    for (const char* c :
         {"select2", "lock2", "lock2_shoot", "lock2_cnv", "lock2_cmp", "scope12_container", "scope12_container2"})
        b.comp(c, {mark(P_SIGHT, 30, 30)});
    // The cockpit's status messages share this layout.
    for (const char* c : {"recover", "detected", "jamming", "slow", "bind", "stun", "locked", "alert", "bombard",
                          "explode", "armor_down"})
        b.comp(c, {aet_w_rect("box", P_LABEL, 0, 0, 128, 12)});
    return b.done("tgif_sight");
}

AetWScene label_scene(const char* name, std::initializer_list<const char*> comps) {
    Builder b(128, 128);
    for (const char* c : comps) b.comp(c, {mark(P_LABEL, 48, 10)});
    return b.done(name);
}

// 0x20035: the boarding and spring labels over markers, and the cockpit's escape guidance:
// the label over an escape point and the arrow that stands out from the sight towards the
// best point when none is on the screen (turned about the scene's centre on the sight).
AetWScene labels_scene() {
    Builder b(128, 128);
    for (const char* c : {"txt_boarding", "txt_nspring"}) b.comp(c, {mark(P_LABEL, 48, 10)});
    b.comp("txt_escape", {mark(P_OBJ, 48, 10)});
    // The hint's marker over the thing a hint speaks of: a frame round the point.
    b.comp("base", {mark(P_SIGHT, 28, 3, 0, -14), mark(P_SIGHT, 28, 3, 0, 14), mark(P_SIGHT, 3, 28, -14, 0),
                    mark(P_SIGHT, 3, 28, 14, 0)});
    b.comp("escape_arrow", {mark(P_OBJ, 4, 16, 0, -44), mark(P_OBJ, 10, 4, 0, -52)});
    return b.done("tgif_labels");
}

// 0x2003D: the hint's information window on the 1024 x 600 screen, over the rectangle the
// hint task touches but for the end the sortie wait's map covers: the hint prints its title in black and its main
// text in gold, so the title lies on a light band and the main text on the dark plate.
AetWScene info_window_scene() {
    Builder b(1024, 600);
    const float x = kInfoArtWindowX, y = kInfoArtWindowY, w = kInfoArtWindowW, h = kInfoArtWindowH;
    // A composition's first layers draw on top: the texts, the plate, then its edge.
    b.comp("win_information", {node("help_title_DM", kInfoArtTitleX, kInfoArtTitleY, 20),
                               node("help_main_DM", kInfoArtTitleX, kInfoArtTitleY + 34, 16),
                               aet_w_rect("title", P_FLASH, x, y, w, 30), aet_w_rect("plate", P_BASE, x, y, w, h),
                               aet_w_rect("edge", P_FLASH, x - 2, y - 2, w + 4, h + 4)});
    return b.done("info_window");
}

AetWScene objective_scene() {  // 0x20037
    Builder b(128, 128);
    for (const char* c : {"inv_yel", "inv_red", "occ_up", "coredown_g", "coredown_t", "guard", "target", "ndport"})
        b.comp(c, {mark(P_OBJ, 24, 24)});
    b.comp("target_u", {mark(P_LABEL, 48, 10)});
    return b.done("tgif_objective");
}

AetWScene np_scene() {  // 0x20077
    Builder b(128, 128);
    char name[32], dm[40];
    for (int i = 1; i <= 4; ++i) {
        std::snprintf(name, sizeof name, "getnp_%02d", i);
        std::snprintf(dm, sizeof dm, "getnp_%02d_DM", i);
        b.comp(name, {mark(P_LABEL, 40, 12), node(dm, 44, 58, 12)});
        std::snprintf(name, sizeof name, "lostnp_%02d", i);
        std::snprintf(dm, sizeof dm, "lostnp_%02d_DM", i);
        std::string low = std::string(name) + "_l_DM";
        b.comp(name, {mark(P_ENEMY, 40, 12), node(dm, 44, 58, 12), node(low, 44, 70, 12)});
    }
    return b.done("tgif_np");
}

// Bars whose length follows the play head (frame 0 to the scene's end, 60), for the pieces
// that show a ratio as a frame: a growing bar is empty at frame 0, a shrinking one full.
AetWLayer ratio_bar(int pic, float x, float y, float w, float h, bool grows) {
    AetWLayer l = aet_w_rect("bar", pic, x, y, w, h);
    const float full = w / 16.0f, slope = (grows ? full : -full) / 60.0f;
    l.keys.scale_x = grows ? AetWTrack{{0, 0, slope, 60, full, slope}} : AetWTrack{{0, full, slope, 60, 0, slope}};
    return l;
}
AetWLayer growing_bar(int pic, float x, float y, float w, float h) { return ratio_bar(pic, x, y, w, h, true); }
AetWLayer shrinking_bar(int pic, float x, float y, float w, float h) { return ratio_bar(pic, x, y, w, h, false); }

// The cockpit's status layout (0x20005) on the 1024 x 600 screen: the pilot's plate at the
// bottom between the touch panel's tabs (left) and the map (right).
AetWScene cockpit_status_scene() {
    Builder b(1024, 600);
    const float ax = kCockpitArtArmorX, ay = kCockpitArtArmorY, aw = kCockpitArtArmorW, ah = kCockpitArtArmorH;
    const float px = kCockpitArtPlateX, py = kCockpitArtPlateY;
    b.comp("base", {aet_w_rect("plate", P_COCKPIT, px, py, kCockpitArtPlateW, kCockpitArtPlateH)});
    b.comp("chara", {avatar_node("chara_DM", px + 6, py + 6, kCockpitArtAvatarPx)});
    for (const char* c : {"kaikyu", "kaikyu2"}) b.comp(c, {node("kaikyu_DM", px + 60, py + 6, 24)});
    for (const char* c : {"name", "name2"})
        b.comp(c, {node("name_DM", kCockpitArtNameX, kCockpitArtNameY, kCockpitArtNamePx),
                   node("torina_DM", kCockpitArtNameX, kCockpitArtTitleY, kCockpitArtTitlePx)});
    b.comp("emblem", {node("emblem_DM", kCockpitArtEmblemX, kCockpitArtEmblemY, kCockpitArtEmblemPx)});
    b.comp("lv", {node("lv_DM", px + 60, py + 34, 16)});  // under the class icon
    b.comp("rush", {aet_w_rect("rush", P_OTHERS, px, py - 20, 60, 16)});
    b.comp("ribbon", {node("ribbon_DM", kCockpitArtRibbonX, kCockpitArtRibbonY, kCockpitArtRibbonPx)});
    b.comp("gauge_armor_red", {shrinking_bar(P_ENEMY, ax, ay, aw, ah)});
    b.comp("gauge_armor_blue", {shrinking_bar(P_ARMOR, ax, ay, aw, ah)});
    b.comp("gauge_armor_aether", {aet_w_rect("deco", P_BASE, ax - 4, ay + ah, aw + 8, 2)});
    for (const char* c : {"gauge_armor_50", "gauge_armor_25"})
        b.comp(c, {aet_w_rect("warn", P_OTHERS, ax - 8, ay - 4, 6, ah + 8)});
    for (const char* c : {"armor_repair", "armor_repair_full"})
        b.comp(c, {aet_w_rect("repair", P_LABEL, ax + aw + 4, ay, 40, ah)});
    b.comp("gauge_barrier_base", {aet_w_rect("bar", P_BASE, ax, ay + ah + 4, aw, 6)});
    for (const char* c : {"gauge_barrier_red", "gauge_barrier", "gauge_barrier_charge"})
        b.comp(c, {shrinking_bar(std::string(c) == "gauge_barrier_red" ? P_ENEMY : P_FRIEND, ax, ay + ah + 4, aw, 6)});
    for (const char* c : {"gauge_barrier_supply", "gauge_barrier_repair", "gauge_barrier_complete"})
        b.comp(c, {aet_w_rect("fx", P_LABEL, ax + aw + 4, ay + ah + 4, 40, 6)});
    for (const char* c : {"gauge_boost", "gauge_boost_ef"}) b.comp(c, {shrinking_bar(P_OTHERS, ax, ay + ah + 12, aw, 6)});
    b.comp("gauge_boost_full", {aet_w_rect("fx", P_FLASH, ax, ay + ah + 10, aw, 2)});
    b.comp("crown", {aet_w_rect("crown", P_OTHERS, px + 64, py - 20, 40, 16)});
    for (const char* c : {"quest", "quest2"}) b.comp(c, {aet_w_rect("quest", P_OBJ, px + 110, py - 20, 60, 16)});
    return b.done("cockpit_status");
}

// The cockpit's prompts (0x20006): what the pilot may board or set up, under the sight.
AetWScene cockpit_prompt_scene() {
    Builder b(1024, 600);
    const float x = kCockpitArtPromptX, y = kCockpitArtPromptY, w = kCockpitArtPromptW, h = kCockpitArtPromptH;
    for (const char* c : {"ok", "ok_ste"})
        b.comp(c, {aet_w_rect("plate", P_LABEL, x, y, w, h), node("name_DM", x + 10, y + 6, h - 12)});
    for (const char* c : {"ng", "ng_ste"})
        b.comp(c, {aet_w_rect("plate", P_ENEMY, x, y, w, h), node("name_DM", x + 10, y + 6, h - 12)});
    for (const char* c : {"ste_mes1", "ste_mes2", "ste_mes3"}) b.comp(c, {aet_w_rect("plate", P_OTHERS, x, y + h + 4, w, 20)});
    return b.done("cockpit_prompt");
}

// The machine panel (0x20008): the vehicle's or marker's plate above the touch panel's tabs.
AetWScene cockpit_machine_scene() {
    Builder b(1024, 600);
    const float x = 10, y = 400;
    b.comp("base", {aet_w_rect("plate", P_COCKPIT, x, y, 240, 100)});
    b.comp("satellite_R_base", {aet_w_rect("plate", P_BASE, x + 244, y, 40, 100),
                                node("SBR_time_DM", x + 246, y + 40, 20)});
    for (const char* c : {"satellite", "repair_pod", "gun_pod", "armored_car"})
        b.comp(c, {aet_w_rect("frame", P_BASE, x + 4, y + 4, 232, 4)});
    b.comp("name", {node("name_DM.pic", x + 10, y + 10, 22)});
    b.comp("gauge_red", {shrinking_bar(P_ENEMY, x + 10, y + 40, 220, 12)});
    b.comp("gauge", {shrinking_bar(P_ARMOR, x + 10, y + 40, 220, 12)});
    for (const char* c : {"waku_50", "waku_25"}) b.comp(c, {aet_w_rect("warn", P_OTHERS, x + 6, y + 36, 4, 20)});
    for (const char* c : {"repair", "full"}) b.comp(c, {aet_w_rect("fx", P_LABEL, x + 10, y + 56, 220, 4)});
    for (const char* c : {"gauge_boost", "gauge_boost_ef"}) b.comp(c, {shrinking_bar(P_OTHERS, x + 10, y + 66, 220, 8)});
    b.comp("gauge_boost_full", {aet_w_rect("fx", P_FLASH, x + 10, y + 76, 220, 2)});
    // A shielded machine's shield under its armour, and the flash of a seat taken.
    for (const char* c : {"shield_gauge", "shield_gauge_ef"}) b.comp(c, {shrinking_bar(P_FRIEND, x + 10, y + 34, 220, 4)});
    b.comp("shield_gauge_ef2", {aet_w_rect("fx", P_ENEMY, x + 10, y + 33, 220, 1)});
    b.comp("shield_gauge_full", {aet_w_rect("fx", P_FLASH, x + 10, y + 33, 220, 1)});
    b.comp("seat_ef", {aet_w_rect("fx", P_FLASH, 0, 0, 16, 16)});
    for (int i = 0; i < 3; ++i)
        b.region(aet_w_rect(std::string("t_armored_car") + char('1' + i), P_REGION, x + 10 + 74 * float(i), y + 80, 70, 16));
    return b.done("cockpit_machine");
}

// The defeat information window (0x20032): each piece plays in to "loop_st" and loops from
// there. Of one priority the piece queued later lies on top, and the base is the last of
// the nine: it is the window's frame, and the plate lies under the killer's texts in their
// own piece (queued first), so the weapon's pieces lie on it.
AetWScene cockpit_defeat_scene() {
    Builder b(1024, 600);
    const float x = kDefeatArtX, y = kDefeatArtY, w = kDefeatArtW, h = kDefeatArtH;
    b.comp("base", {aet_w_rect("top", P_ENEMY, x, y, w, 4), aet_w_rect("bottom", P_BASE, x, y + h - 2, w, 2),
                    aet_w_rect("left", P_BASE, x, y, 2, h), aet_w_rect("right", P_BASE, x + w - 2, y, 2, h)});
    for (const char* c : {"window", "window2"})
        b.comp(c, {node("name_DM", kDefeatArtNameX, kDefeatArtNameY, 22), node("torina_DM", kDefeatArtNameX, kDefeatArtNameY + 26, 16),
                   avatar_node("chara_DM", x + 10, y + 10, kCockpitArtAvatarPx), node("kaikyu_DM", x + 62, y + 10, 24),
                   aet_w_rect("line", P_BASE, x + 8, y + 68, w - 16, 2), aet_w_rect("plate", P_COCKPIT, x, y, w, h)});
    b.comp("rank", {node("rank_DM", x + w - 36, y + 40, 24)});
    for (int m = 1; m <= 3; ++m)
        b.comp("ikioi_0" + std::to_string(m), {aet_w_rect("plate", P_OTHERS, x + w - 36, y + 68 - 6 * float(m), 24, 4)});
    b.comp("emblem", {node("emblem_DM", x + w - 44, y + 8, 32)});
    b.comp("window_weapon", {node("weapon_name_DM", kDefeatArtWeaponX, kDefeatArtWeaponY, 22)});
    b.comp("window_weapon_icon", {node("weapon_DM", x + w - 120, kDefeatArtWeaponY, 22), node("star_DM", kDefeatArtStarsX, kDefeatArtStarsY, 16)});
    for (const char* c : {"typeA_base", "typeB_base"}) b.comp(c, {aet_w_rect("plate", P_BASE, x + w - 40, y + h - 40, 28, 28)});
    for (const char* c : {"typeA_txt", "typeB_txt"}) b.comp(c, {aet_w_rect("mark", P_LABEL, x + w - 33, y + h - 33, 14, 14)});
    return b.done("cockpit_defeat");
}

// The warp button (0x2002A) and its countdown plates, at the right under the status icons.
AetWScene cockpit_warp_scene() {
    Builder b(1024, 600);
    const float x = kCockpitArtWarpX, y = kCockpitArtWarpY, w = kCockpitArtButtonW, h = kCockpitArtButtonH;
    b.comp("base", {aet_w_rect("plate", P_BASE, x - 4, y - 4, w + 8, h + 8)});
    b.comp("warp", {aet_w_rect("plate", P_FRIEND, x, y, w, h)});
    b.comp("warp_change", {aet_w_rect("plate", P_OBJ, x, y, w, h)});
    b.comp("warp_refuge", {aet_w_rect("plate", P_OTHERS, x, y, w, h)});
    b.comp("filter", {aet_w_rect("plate", P_BASE, x, y, w, h)});
    b.comp("disabled", {aet_w_rect("plate", P_ENEMY, x, y + h - 8, w, 8)});
    b.comp("count", {node("count_DM", x + 8, y + 8, h - 16)});
    for (const char* c : {"warp_time", "warp_time_c", "warp_time_r", "warp_time_u"})
        b.comp(c, {aet_w_rect("plate", P_COCKPIT, 412, 330, 200, 40), node("time_l_DM", 432, 336, 28),
                   node("time_s_DM", 522, 340, 24)});
    b.region(aet_w_rect("t_jump", P_REGION, x, y, w, h));
    return b.done("cockpit_warp");
}

// The special button (0x20066): its gauge frames, the charge bar, the button, its filter,
// the charged flash and message, and the special weapon's name under the sight.
AetWScene cockpit_special_scene() {
    Builder b(1024, 600);
    const float x = kCockpitArtSpecialX, y = kCockpitArtSpecialY, w = kCockpitArtButtonW, h = kCockpitArtButtonH;
    b.comp("gau_base", {aet_w_rect("frame", P_BASE, x - 4, y - 4, w + 8, h + 8)});
    b.comp("gau_max", {aet_w_rect("frame", P_FLASH, x - 4, y - 4, w + 8, 4)});
    b.comp("gau", {growing_bar(P_OTHERS, x, y + h - 10, w, 10)});
    b.comp("btn", {aet_w_rect("plate", P_OBJ, x, y, w, h - 12)});
    b.comp("filter", {aet_w_rect("plate", P_BASE, x, y, w, h - 12)});
    b.comp("charged", {aet_w_rect("fx", P_FLASH, x, y, w, 4)});
    b.comp("mes_ready", {aet_w_rect("plate", P_LABEL, x - 60, y + h + 6, w + 60, 14)});
    b.comp("dwep_name", {aet_w_rect("plate", P_COCKPIT, 412, 380, 200, 24), node("dwep_name_DM", 418, 382, 20)});
    b.region(aet_w_rect("region", P_REGION, x, y, w, h));
    return b.done("cockpit_special");
}

// The weapon panel (0x20009): the current weapon's plate above the touch panel's tabs at the
// left, clear of the hint's information window (which opens over the centre at a battle's
// start and would cover it), with its icon (or name), stars and rounds nodes, the type plates, the
// unlimited mark, the out-of-ammunition filter and the repair flashes.
AetWScene weapon_panel_scene() {
    Builder b(1024, 600);
    const float x = kWeaponArtPanelX, y = kWeaponArtPanelY;
    b.comp("base", {aet_w_rect("plate", P_COCKPIT, x, y, kWeaponArtPanelW, kWeaponArtPanelH)});
    b.comp("mugen_t", {aet_w_rect("mark", P_LABEL, x + kWeaponArtPanelW - 40, y + 34, 32, 10)});
    b.comp("weapon", {node("weapon_DM", kWeaponArtNameX, kWeaponArtNameY, 20), node("star_DM", kWeaponArtStarsX, kWeaponArtStarsY, 12),
                      node("tama_DM", kWeaponArtRoundsX, kWeaponArtRoundsY, 24)});
    for (const char* c : {"typeA_base", "typeB_base"}) b.comp(c, {aet_w_rect("plate", P_BASE, x - 30, y, 26, 26)});
    for (const char* c : {"typeA_txt", "typeB_txt"}) b.comp(c, {aet_w_rect("mark", P_LABEL, x - 24, y + 6, 14, 14)});
    b.comp("base_filter", {aet_w_rect("cover", P_BASE, x, y + kWeaponArtPanelH - 6, kWeaponArtPanelW, 6)});
    for (const char* c : {"repair", "repair_full"}) b.comp(c, {aet_w_rect("fx", P_FLASH, x, y - 4, kWeaponArtPanelW, 3)});
    return b.done("weapon_panel");
}

// 0x20001: the damage ring's mark (a wedge on a circle about the sight), the side flashes
// and the red zone over the screen's edges; each plays a second.
AetWScene cockpit_damage_scene() {
    Builder b(1024, 600);
    const float cx = 512, cy = 300, r = kCockpitArtRingR, e = kCockpitArtRedzone, sw = kCockpitArtSideW;
    b.comp("360", {aet_w_rect("mark", P_ENEMY, cx - 10, cy - r - 12, 20, 24)});
    b.comp("right", {aet_w_rect("flash", P_ENEMY, 1024 - e - sw - 4, 150, sw, 300)});
    b.comp("left", {aet_w_rect("flash", P_ENEMY, e + 4, 150, sw, 300)});
    b.comp("redzone", {aet_w_rect("top", P_ENEMY, 0, 0, 1024, e), aet_w_rect("bottom", P_ENEMY, 0, 600 - e, 1024, e),
                       aet_w_rect("left", P_ENEMY, 0, e, e, 600 - 2 * e), aet_w_rect("right", P_ENEMY, 1024 - e, e, e, 600 - 2 * e)});
    return b.done("cockpit_damage");
}

// 0x2001B: the headshot and hit markers, and the weapon gauges under the sight on the
// screen (the magazine bar, the special gauge, charge levels, the "not ready" cross, the
// status texts), the weapon-name popup and type labels below them.
AetWScene cockpit_markers_scene() {
    Builder b(1024, 600);
    b.comp("dama_headshot", {mark(P_ENEMY, 24, 24)});
    b.comp("dama_hit", {mark(P_FLASH, 16, 16)});
    const float cx = 512, cy = 200;  // the sight's place for its starting point (0, 100)
    // Elements of one priority queued earlier draw on top: the magazine's base (queued
    // before its bar) is an edge above and below the bar, not a plate under it.
    b.comp("base", {aet_w_rect("edge_t", P_BASE, cx - 62, cy + 44, 124, 2), aet_w_rect("edge_b", P_BASE, cx - 62, cy + 50, 124, 2)});
    b.comp("bullet", {growing_bar(P_ARMOR, kWeaponArtMagX, kWeaponArtMagY, kWeaponArtMagW, kWeaponArtMagH)});
    b.comp("bullet_reload", {growing_bar(P_OTHERS, kWeaponArtMagX, kWeaponArtMagY, kWeaponArtMagW, kWeaponArtMagH)});
    b.comp("special", {shrinking_bar(P_OBJ, cx - 60, cy + 54, 120, 3)});
    for (const char* c : {"special_charge_base", "special_filter"}) b.comp(c, {aet_w_rect("frame", P_BASE, cx - 60, cy + 54, 120, 3)});
    for (const char* c : {"special_charge", "special_full"}) b.comp(c, {growing_bar(P_FLASH, cx - 60, cy + 54, 120, 3)});
    for (const char* c : {"tame_lv1", "tame_lv2"}) b.comp(c, {growing_bar(P_OTHERS, cx - 60, cy + 60, 120, 3)});
    for (const char* c : {"tame_lv1_fla", "tame_lv2_fla", "tame_ef", "overheat_tameg"})
        b.comp(c, {aet_w_rect("fx", P_FLASH, cx - 62, cy + 58, 124, 1)});
    for (const char* c : {"switchcannon_base", "switchcannon"}) b.comp(c, {aet_w_rect("frame", P_OTHERS, cx - 60, cy + 60, 120, 3)});
    b.comp("batu", {aet_w_rect("cross_a", P_ENEMY, cx - 12, cy - 2, 24, 4), aet_w_rect("cross_b", P_ENEMY, cx - 2, cy - 12, 4, 24)});
    for (const char* c : {"empty", "reload", "overheat"}) b.comp(c, {aet_w_rect("plate", P_ENEMY, cx - 30, cy + 66, 60, 10)});
    b.comp("weapon_name", {aet_w_rect("plate", P_COCKPIT, cx - 100, cy + 80, 200, 24), node("weapname_DM", cx - 94, cy + 82, 20)});
    for (const char* c : {"type_a", "type_b"}) b.comp(c, {aet_w_rect("plate", P_LABEL, cx + 104, cy + 80, 24, 24)});
    b.comp("enemy_direction", {aet_w_rect("mark", P_ENEMY, -4, -4, 8, 8)});
    return b.done("cockpit_markers");
}

}  // namespace

void tgif_art_add_sprites(SprWriteBank& bank) {
    std::vector<const char*> names;
    for (const Cell& c : kCells) names.push_back(c.name);
    spr_w_add_cells(bank, "hud_tgif_art", names, [](int c, uint32_t, uint32_t) { return kCells[c].colour; });
}

namespace {
// The standard sight (0x20021), drawn with its origin on the sight: four ticks around the
// aim in the sight's colour (blue over a friend, red over an enemy), and the accuracy's four
// corner marks that open from 8 to 40 pixels out over frames 1..50 as the spread grows.
AetWScene sight_std_scene() {
    Builder b(1024, 600);
    auto ticks = [](int pic, float r) {
        return std::vector<AetWLayer>{aet_w_rect("tick_u", pic, -1, -r - 8, 2, 8), aet_w_rect("tick_d", pic, -1, r, 2, 8),
                                      aet_w_rect("tick_l", pic, -r - 8, -1, 8, 2), aet_w_rect("tick_r", pic, r, -1, 8, 2)};
    };
    b.comp("base", ticks(P_SIGHT, 18));
    b.comp("base_friend", ticks(P_FRIEND, 18));
    b.comp("base_enemy", ticks(P_ENEMY, 18));
    std::vector<AetWLayer> corners;
    for (int c = 0; c < 4; ++c) {
        const float sx = c & 1 ? 1.0f : -1.0f, sy = c & 2 ? 1.0f : -1.0f;
        AetWLayer l = aet_w_rect("corner", P_FLASH, 0, 0, 3, 3);
        l.keys.pos_x = AetWTrack{{1, sx * 8 - 1.5f, sx * 32 / 49.0f, 50, sx * 40 - 1.5f, sx * 32 / 49.0f}};
        l.keys.pos_y = AetWTrack{{1, sy * 8 - 1.5f, sy * 32 / 49.0f, 50, sy * 40 - 1.5f, sy * 32 / 49.0f}};
        corners.push_back(l);
    }
    b.comp("accuracy", corners);
    for (const char* c : {"roll", "rotation", "direction"}) b.comp(c, {aet_w_rect("mark", P_SIGHT, -2, -30, 4, 6)});
    for (const char* c : {"bairitsu", "homing", "memory"}) b.comp(c, {aet_w_rect("mark", P_LABEL, 24, 24, 12, 4)});
    b.comp("heat", {growing_bar(P_OTHERS, -30, 30, 60, 3)});
    b.comp("heat_overheat", {growing_bar(P_ENEMY, -30, 30, 60, 3)});
    return b.done("sight_std");
}
}  // namespace

namespace {
// A record at its id in the common bank, unless another art holds that id already.
void put_sprite(SprWriteBank& bank, uint32_t id, SprWriteSprite sprite) {
    const size_t at = size_t(spr_id_index(id));
    if (bank.sprites.size() <= at) bank.sprites.resize(at + 1, SprWriteSprite{"", 0, 0, 0, 0, 0});
    SprWriteSprite& slot = bank.sprites[at];
    if (!slot.name.empty() || slot.width > 0) return;  // another art's sprite: keep it
    slot = std::move(sprite);
}

// The weapon's star: a five-pointed star in the cockpit's gold, 16 x 16 (drawn one beside
// the other, a star's width apart).
void add_star_sprite(SprWriteBank& bank) {
    constexpr int kPx = 16;
    std::vector<uint32_t> px(size_t(kPx) * kPx, 0);
    float vx[10], vy[10];
    for (int i = 0; i < 10; ++i) {
        const float r = i % 2 ? 3.2f : 7.6f, a = float(i) * 0.6283185f - 1.5707963f;
        vx[i] = 8.0f + r * std::cos(a), vy[i] = 8.4f + r * std::sin(a);
    }
    for (int y = 0; y < kPx; ++y)
        for (int x = 0; x < kPx; ++x) {
            const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
            bool in = false;
            for (int i = 0, j = 9; i < 10; j = i++)
                if ((vy[i] > fy) != (vy[j] > fy) && fx < (vx[j] - vx[i]) * (fy - vy[i]) / (vy[j] - vy[i]) + vx[i]) in = !in;
            if (in) px[size_t(y) * kPx + size_t(x)] = TGIF_ART_STAR;
        }
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(kPx, kPx, px));
    const int tex = int(bank.textures.size());
    bank.textures.push_back(t);
    bank.texture_names.push_back("hud_star");
    put_sprite(bank, kTgifArtStarSprite, {"hud_star", tex, 0, 0, float(kPx), float(kPx)});
}
}  // namespace

const uint32_t kTgifArtRankColours[8] = {0xFF808080u, 0xFF30A050u, 0xFF3070D0u, 0xFF8040C0u,
                                         0xFFC03030u, 0xFFB07030u, 0xFFB8B8C8u, 0xFFD8B030u};

bool tgif_art_add_rank_icons(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    constexpr int kPx = TGIF_ART_RANK_PX, kStride = kPx + 2, kCells = 8 + 10 + 1;
    FitFont* f = font_of ? font_of(txt_font_file(TEXT_ART_LABEL_FONT)) : nullptr;
    bool ok = f != nullptr;
    const uint32_t tw = uint32_t(kStride * kCells), th = uint32_t(kStride);
    std::vector<uint32_t> px(size_t(tw) * th, 0);
    auto at = [&](int cell, int x, int y) -> uint32_t& { return px[size_t(1 + y) * tw + size_t(kStride * cell + 1 + x)]; };
    int widths[10] = {};
    for (int c = 0; c < 8; ++c)
        for (int y = 0; y < kPx; ++y)
            for (int x = 0; x < kPx; ++x) at(c, x, y) = kTgifArtRankColours[c];
    for (int d = 0; d < 10; ++d) {
        const char text[2] = {char('0' + d), 0};
        std::vector<uint8_t> ink(size_t(kPx) * kPx, 0);
        if (f) {
            ok = text_art_draw(f, text, TGIF_ART_RANK_FIGURE, 0, 0, ink, kPx, kPx) && ok;
            widths[d] = std::clamp(text_art_width(f, text, TGIF_ART_RANK_FIGURE), 1, kPx);
        }
        for (int y = 0; y < kPx; ++y)
            for (int x = 0; x < kPx; ++x)
                if (const uint32_t a = ink[size_t(y) * kPx + size_t(x)]) at(8 + d, x, y) = a << 24 | 0xFFFFFFu;
    }
    for (int y = 0; y < kPx; ++y)
        for (int x = 0; x < kPx; ++x)
            if (x < 2 || y < 2 || x >= kPx - 2 || y >= kPx - 2) at(18, x, y) = 0xFF202028u;
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(tw, th, px));
    const int tex = int(bank.textures.size());
    bank.textures.push_back(t);
    bank.texture_names.push_back("hud_rank_icon");
    char name[32];
    for (int c = 0; c < kCells; ++c) {
        const uint32_t id = c < 8 ? kTgifArtRankPlates + uint32_t(c) : c < 18 ? kTgifArtRankDigits + uint32_t(c - 8) : kTgifArtRankFrame;
        const float w = c >= 8 && c < 18 ? float(widths[c - 8] > 0 ? widths[c - 8] : 1) : float(kPx);
        // A digit's cell is as tall as its glyphs' line (the figure's size), so the icon
        // centres the line on its plate.
        const float h = c >= 8 && c < 18 ? float(TGIF_ART_RANK_FIGURE) : float(kPx);
        std::snprintf(name, sizeof name, c < 8 ? "hud_rank_plate_%d" : c < 18 ? "hud_rank_digit_%d" : "hud_rank_frame", c < 8 ? c : c - 8);
        put_sprite(bank, spr_make_id(2, int(id)), {name, tex, float(kStride * c + 1), 1, w, h});
    }
    return ok;
}

void tgif_art_add_sight_sprites(SprWriteBank& bank) {
    add_star_sprite(bank);
    constexpr int kCellPx = 32, kCount = 3;
    const uint32_t w = kCellPx * kCount, h = kCellPx;
    std::vector<uint32_t> px(size_t(w) * h, 0);
    // 0: the aim, a cross with a gap in the middle; 1: the lock marker, four open corners;
    // 2: locked on, the corners filled towards the centre.
    for (int c = 0; c < kCount; ++c)
        for (int y = 0; y < kCellPx; ++y)
            for (int x = 0; x < kCellPx; ++x) {
                const int dx = x - kCellPx / 2, dy = y - kCellPx / 2, ax = dx < 0 ? -dx - 1 : dx, ay = dy < 0 ? -dy - 1 : dy;
                bool on = false;
                uint32_t colour = TGIF_ART_SIGHT;
                if (c == 0) {
                    on = (ax <= 0 && ay >= 3 && ay <= 12) || (ay <= 0 && ax >= 3 && ax <= 12);
                } else {
                    const bool edge = (ax >= 12 && ax <= 13 && ay >= 6) || (ay >= 12 && ay <= 13 && ax >= 6);
                    on = edge || (c == 2 && ax >= 8 && ay >= 8 && ax <= 13 && ay <= 13);
                    colour = c == 1 ? TGIF_ART_FLASH : TGIF_ART_ENEMY;
                }
                if (on) px[size_t(y) * w + size_t(c * kCellPx + x)] = colour;
            }
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(w, h, px));
    const int tex = int(bank.textures.size());
    bank.textures.push_back(t);
    bank.texture_names.push_back("hud_tgif_sight");
    static const char* const kNames[kCount] = {"hud_tgif_aim", "hud_tgif_lock", "hud_tgif_lock_on"};
    for (int c = 0; c < kCount; ++c)
        put_sprite(bank, kTgifArtSightSprites[c], {kNames[c], tex, float(c * kCellPx), 0, float(kCellPx), float(kCellPx)});
}

std::vector<AetWScene> tgif_art_layout_bank(std::vector<AetWScene> scenes) {
    aet_w_place(scenes, 1, cockpit_damage_scene());
    aet_w_place(scenes, 5, cockpit_status_scene());
    aet_w_place(scenes, 6, cockpit_prompt_scene());
    aet_w_place(scenes, 8, cockpit_machine_scene());
    aet_w_place(scenes, 9, weapon_panel_scene());
    aet_w_place(scenes, 42, cockpit_warp_scene());
    aet_w_place(scenes, 50, cockpit_defeat_scene());
    aet_w_place(scenes, 102, cockpit_special_scene());
    aet_w_place(scenes, 15, sight_scene());
    aet_w_place(scenes, 24, gauge_scene());
    aet_w_place(scenes, 27, cockpit_markers_scene());
    aet_w_place(scenes, 33, sight_std_scene());
    aet_w_place(scenes, 53, labels_scene());
    aet_w_place(scenes, 54, label_scene("tgif_base", {"base"}));
    aet_w_place(scenes, 61, info_window_scene());
    aet_w_place(scenes, 55, objective_scene());
    aet_w_place(scenes, 119, np_scene());
    if (scenes[64].comps.size() <= 1) aet_w_place(scenes, 64, request_scene());
    return scenes;
}

void tgif_art_add_objective_marks(SprWriteBank& bank) {
    enum Shape { RING, DISC, POINTER, FRAME, GATE, CORE };
    const struct {
        uint32_t id;
        Shape shape;
        uint32_t colour;
        int fill;  // a gate's fill, 0..4
    } kMarks[] = {
        {0x20c3a, RING, TGIF_ART_MARK_OWN, 0},     {0x20c4d, RING, TGIF_ART_MARK_ENEMY, 0},
        {0x20c63, RING, TGIF_ART_MARK_NEUTRAL, 0}, {0x20c39, DISC, TGIF_ART_MARK_OWN, 0},
        {0x20c4c, DISC, TGIF_ART_MARK_ENEMY, 0},   {0x20c4e, POINTER, TGIF_ART_MARK_OWN, 0},
        {0x20c58, POINTER, TGIF_ART_MARK_ENEMY, 0}, {0x20c4f, POINTER, TGIF_ART_MARK_NEUTRAL, 0},
        {0x20c44, FRAME, TGIF_ART_MARK_NEUTRAL, 0}, {0x20c45, GATE, TGIF_ART_MARK_OWN, 0},
        {0x20c46, GATE, TGIF_ART_MARK_OWN, 1},      {0x20c47, GATE, TGIF_ART_MARK_OWN, 2},
        {0x20c48, GATE, TGIF_ART_MARK_OWN, 3},      {0x20c49, GATE, TGIF_ART_MARK_OWN, 4},
        {0x20c4b, CORE, 0xFFFFD040u, 0},
    };
    constexpr int kPx = TGIF_ART_MARK_PX, kStride = kPx + 2, kCount = int(sizeof kMarks / sizeof kMarks[0]);
    const uint32_t tw = uint32_t(kStride * kCount), th = uint32_t(kStride);
    std::vector<uint32_t> px(size_t(tw) * th, 0);
    for (int c = 0; c < kCount; ++c)
        for (int y = 0; y < kPx; ++y)
            for (int x = 0; x < kPx; ++x) {
                const float dx = float(x) + 0.5f - kPx / 2.0f, dy = float(y) + 0.5f - kPx / 2.0f;
                const float d = std::sqrt(dx * dx + dy * dy), r = kPx / 2.0f - 1;
                const float ax = std::fabs(dx), ay = std::fabs(dy);
                bool on = false, dark = false;
                switch (kMarks[c].shape) {
                case RING: on = d <= r && d >= r - 5; dark = d <= r && d > r - 7 && !on; break;
                case DISC: on = d <= r - 4; dark = d <= r && !on; break;
                case POINTER: on = dy > -r && dy < r * 0.2f && ax < (dy + r) * 0.45f; dark = !on && dy > -r - 1 && dy < r * 0.2f + 2 && ax < (dy + r) * 0.45f + 2; break;
                case FRAME: on = ax <= r && ay <= r && (ax >= r - 4 || ay >= r - 4); break;
                case GATE: on = ax <= r - 7 && ay <= r - 7 && dy >= (r - 7) - (2 * (r - 7)) * float(kMarks[c].fill) / 4; break;
                case CORE: on = ax + ay <= r * 0.5f; dark = !on && ax + ay <= r * 0.5f + 2; break;
                }
                uint32_t& p = px[size_t(1 + y) * tw + size_t(kStride * c + 1 + x)];
                if (on) p = kMarks[c].colour;
                else if (dark) p = 0xC0101018u;
            }
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(tw, th, px));
    const int tex = int(bank.textures.size());
    bank.textures.push_back(t);
    bank.texture_names.push_back("hud_objective_marks");
    for (int c = 0; c < kCount; ++c) {
        const size_t at = size_t(spr_id_index(kMarks[c].id));
        if (bank.sprites.size() <= at) bank.sprites.resize(at + 1, SprWriteSprite{"", 0, 0, 0, 0, 0});
        SprWriteSprite& slot = bank.sprites[at];
        if (!slot.name.empty() || slot.width > 0) continue;  // another art's sprite there: keep it
        slot = {"", tex, float(kStride * c + 1), 1, float(kPx), float(kPx)};
    }
}

void tgif_art_add_request_icons(SprWriteBank& bank) {
    // One picture for every request: a light balloon with an orange rim and a dark "!", its
    // tail down towards the robot that asked.
    constexpr int kPx = 32;
    std::vector<uint32_t> px(size_t(kPx + 2) * (kPx + 2), 0);
    for (int y = 0; y < kPx; ++y)
        for (int x = 0; x < kPx; ++x) {
            const float dx = float(x) + 0.5f - kPx / 2.0f, dy = float(y) + 0.5f - 13.0f;
            const float d = std::sqrt(dx * dx + dy * dy);
            const bool tail = y >= 22 && y < 31 && std::fabs(dx + 3) < float(31 - y) * 0.5f;
            uint32_t c = 0;
            if (d <= 13 || tail) c = 0xFFE08020u;
            if (d <= 11 || (tail && std::fabs(dx + 3) < float(31 - y) * 0.5f - 2 && y < 28)) c = 0xFFF4F0E8u;
            const bool bang = (std::fabs(dx) < 2 && dy > -8 && dy < 3) || (std::fabs(dx) < 2 && dy > 5 && dy < 8);
            if (d <= 11 && bang) c = 0xFF202020u;
            px[size_t(1 + y) * (kPx + 2) + size_t(1 + x)] = c;
        }
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(kPx + 2, kPx + 2, px));
    const int tex = int(bank.textures.size());
    bank.textures.push_back(t);
    bank.texture_names.push_back("hud_request_icon");
    for (int i = 0; i < COMM_RULE_COUNT; ++i) {
        const CommRule* rule = comm_rule(i);
        if (!rule || rule->icon < 0 || spr_id_bank(uint32_t(rule->icon)) != 2) continue;
        const size_t at = size_t(spr_id_index(uint32_t(rule->icon)));
        if (bank.sprites.size() <= at) bank.sprites.resize(at + 1, SprWriteSprite{"", 0, 0, 0, 0, 0});
        SprWriteSprite& slot = bank.sprites[at];
        if (!slot.name.empty() || slot.width > 0) continue;  // another art's sprite there: keep it
        slot = {"", tex, 1, 1, float(kPx), float(kPx)};
    }
}
