// The main mode-select screen: entry rules, choice by touch and the special-movie notice.
#include "screens/modeselect/ms_main.h"

#include <cstring>

#include "base/debugflags.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "core/gameflow.h"
#include "hud/popup.h"
#include "screens/gameseq/end_play.h"
#include "screens/gameseq/free_info.h"
#include "screens/screens_env.h"
#include "sound/sound.h"
#include "ui2d/aet.h"
#include "ui2d/spr.h"
#include "ui2d/spr_queue.h"
#include "ui2d/touch.h"

namespace {

constexpr uint32_t kMainLayout = 0x40001;
constexpr uint32_t kSpecialLayout = 0x120001;
constexpr int32_t kCueRefused = 0x100BF, kCueChosen = 0x100CE, kCueTab = 0x100E0;
constexpr uint32_t kCardPlay = 0x1000000;
constexpr uint32_t kStatusMovieShown = 0x2000000;
constexpr const char* kMovieNotice = "ムービーの再生は一回のプレイにつき一度となります。";

const char* const kEntryRegions[8] = {"t_m_cpu", "t_m_zenkoku", "t_m_zenkoku_2", "t_m_custom",
                                      "t_m_event", "t_m_clan", "t_m_coop", "t_btn_sp"};
const char* const kTabRegions[2] = {"t_friend", "t_sobi"};

// The regions of a main screen object, kept beside it (the object's header stays small).
struct MainRegions {
    TouchRegion* entry[8] = {};
    TouchRegion* tab[2] = {};
    TouchRegion* end = nullptr;
    TouchRegion* op = nullptr;
};

MainRegions* regions_of(const ModeSelectMain* m);

struct RegionTable {
    const ModeSelectMain* owner = nullptr;
    MainRegions r;
};
RegionTable g_regions;  // one main screen at a time

MainRegions* regions_of(const ModeSelectMain* m) { return g_regions.owner == m ? &g_regions.r : nullptr; }

bool touched(const ModeSelectMain* m, int index) {
    const ModeSelectLinks& l = mode_select_links();
    if (l.touched) return l.touched(index);
    const MainRegions* r = regions_of(m);
    if (!r) return false;
    const TouchRegion* t = index < 8 ? r->entry[index] : index < 10 ? r->tab[index - 8] : index == 10 ? r->end : nullptr;
    return t && (t->state & TOUCH_PRESSED);
}

bool inside_info() { return free_info_window().open && info_window_touch_inside(); }

void duck(float v) { snd_bgm_set_volume(v); }

// A badge node: one sprite per counted bit, side by side. The user value is the kind in
// the upper half and the mask in the lower.
bool cb_badges(SprDraw* s, uintptr_t user) {
    if (!s) return true;
    uint32_t ids[16];
    const int n = ms_badge_sprites(int(user >> 16), uint16_t(user & 0xFFFF), ids, 16);
    float x = 0;
    for (int i = 0; i < n; ++i) {
        SprDraw copy = *s;
        copy.matrix[12] += x * copy.matrix[0];
        copy.matrix[13] += x * copy.matrix[1];
        aet_node_draw_sprite(nullptr, &copy, ids[i]);
        x += float(spr_get_width(ids[i]));
    }
    return true;
}

const char* const kBlackComps[8] = {"m_btn_cpu_black",   "m_btn_zenkoku_black", "m_btn_zenkoku_2_black",
                                    "m_btn_cust_black",  "m_btn_event_black",   "m_btn_clan_black",
                                    "m_btn_coop_black",  "btn_sp_black"};
struct BadgeObject {
    int object;
    const char* comp;
    const char* node;  // null: the shard badge
    int kind;
    uint16_t bits;
    uint8_t up;
};
const BadgeObject kBadgeObjects[] = {{37, "bonus_zen1", "zen1_up_DM", 0, 0x6491, 0x1}, {40, "bonus_zen2", "zen2_up_DM", 1, 0x6922, 0x2},
                                     {48, "bonus_eve", "eve_up_DM", 2, 0x4004, 0x4},   {58, "bonus_uni", "uni_up_DM", 3, 0x5248, 0x8},
                                     {59, "up_uni", nullptr, 3, 0x8000, 0x8}};

void loop_object(AetSlot& s, uint32_t layout, const char* comp) {
    aet_obj_setup_segment_loop(layout, 0, &s.obj, comp, "loop_st", "loop_end", "loop_st", "loop_end", 7.0f);
    s.flags |= AET_SLOT_DRAW;
}

}  // namespace

bool ms_badge_object_shown(int object, const MsEntryRules& r, int regular_state, int coop_state, int second_schedule,
                           const MsBadgeMasks& m) {
    switch (object) {
    case 37: return r.usable(1) && (m.bonus & 0x6491);
    case 40: return second_schedule == 2 && r.usable(2) && (m.bonus & 0x6922);
    case 48: return r.usable(4) && regular_state == 2 && (m.bonus & 0x4004);
    case 58: return r.usable(6) && coop_state == 2 && (m.bonus & 0x5248);
    case 59: return r.usable(6) && coop_state == 2 && (m.bonus & 0x8000);
    default: return false;
    }
}

int ms_event_display_state(uint32_t mask) {
    if (mask & 0x10) return 1;
    if (mask & 0x1) return 0;
    if (mask & 0x20) return 3;
    if (mask & 0x2) return 2;
    return -1;
}

MsEntryRules ms_main_entry_rules(const MsEntryInputs& in) {
    MsEntryRules r{};
    for (int e = 0; e < 8; ++e) r.enabled[e] = true;
    auto off = [&r](std::initializer_list<int> es) {
        for (int e : es) r.enabled[e] = false;
    };
    const bool op_off = in.op_flags & 0x20;
    if (!in.network || (in.app_ctrl & 0x2) || op_off) off({1, 2});
    if (!in.card_play) off({3, 4, 6});
    if (in.second_schedule != 2) off({2});
    if (!in.regular_event || (in.app_ctrl & 0x4) || op_off || in.regular_state != 2 ||
        in.player_class < in.regular_min_class)
        off({4});
    if (!in.coop_event || (in.app_ctrl & 0x1000) || op_off || in.coop_state != 2 || in.player_class < in.coop_min_class)
        off({6});
    if (!in.card_play || in.movie_shown) off({7});
    if ((in.app_ctrl & 0x200) && !(in.gen_flags & 0x2)) r.locked[3] = true;
    if (!(in.restriction & 0x1)) {
        if (in.restriction & 0x2) off({1, 2});
        if (in.restriction & 0x4) off({4});
        if (in.restriction & 0x8) off({5});
        if (in.restriction & 0x20) off({6});
    }
    if (in.penalty) off({1, 2, 4, 5, 6});
    if (!in.network || !in.title_link || (in.app_ctrl & 0x1) || op_off) off({5});
    if (r.enabled[5] && in.team_word == 0) {
        r.enabled[5] = false;
        r.no_team = true;
    }
    if (in.app_ctrl & 0x8) off({3});
    if ((in.app_ctrl & 0x10) && ((in.app_ctrl & 0x800) || (in.restriction & 0x10))) off({0});
    bool any = false;
    for (int e = 0; e < 7; ++e) any = any || r.usable(e);
    if (!any) {
        r.enabled[0] = true;
        r.locked[0] = false;
    }
    r.default_choice = -1;
    if (r.usable(1))
        r.default_choice = 1;
    else if (r.usable(0))
        r.default_choice = 0;
    else
        for (int e = 0; e < 8 && r.default_choice < 0; ++e)
            if (r.usable(e)) r.default_choice = e;
    if (r.default_choice < 0) r.default_choice = 0;
    return r;
}

void ModeSelectMain::begin(ModeSelectWork* w) {
    const ModeSelectLinks& l = mode_select_links();
    w->choice = 1;
    w->decided = 0;
    w->confirmed = 0;
    MsEntryInputs in;
    in.network = l.network_ok && l.network_ok();
    in.second_schedule = l.second_schedule ? l.second_schedule() : 0;
    in.app_ctrl = app_ctrl_flags;
    in.op_flags = l.op_flags ? l.op_flags() : 0;
    in.card_play = game_flow().flags & kCardPlay;
    in.regular_event = w->regular_event;
    in.coop_event = w->coop_event;
    auto display = [&l](uint16_t id) { return id && l.event_state ? ms_event_display_state(l.event_state(id)) : -1; };
    in.regular_state = display(w->regular_event);
    in.coop_state = display(w->coop_event);
    rush_state_display = display(w->rush_event);
    in.regular_min_class = w->regular_event && l.event_min_class ? l.event_min_class(w->regular_event) : 0;
    in.coop_min_class = w->coop_event && l.event_min_class ? l.event_min_class(w->coop_event) : 0;
    in.player_class = card_services().pdata_get_class();
    const PlayerData& pd = card_services().pdata_current();
    in.movie_shown = pd.status & kStatusMovieShown;
    in.gen_flags = l.gen_flags ? l.gen_flags() : 0;
    std::memset(w->restrictions, 0, sizeof w->restrictions);
    if (l.restrictions) l.restrictions(w->restrictions);
    in.restriction = w->restrictions[0];
    in.penalty = pdata_has_penalty();
    in.title_link = l.title_link_up && l.title_link_up();
    in.team_word = l.team_word ? l.team_word() : 0;
    rules = ms_main_entry_rules(in);
    w->choice = rules.default_choice;

    // Dark overlays of the entries that cannot be chosen, and the bonus badges.
    const bool special_on = (in.gen_flags & 0x40) && in.card_play;
    for (int e = 0; e < 8; ++e) {
        if (rules.usable(e) || (e == 2 && in.second_schedule == 0) || (e == 7 && !special_on)) continue;
        const char* comp = e == 1 && in.second_schedule != 0 ? "m_btn_zenkoku_1_black" : kBlackComps[e];
        loop_object(objects[27 + e], e == 7 ? kSpecialLayout : kMainLayout, comp);
    }
    MsBadgeInputs bi;
    const bool have_badges = l.badge_inputs && l.badge_inputs(bi);
    const ScreensEnv& env = screens_env();
    if (env.local_time) bi.hour = env.local_time().tm_hour;
    badges = have_badges ? ms_badge_masks(bi) : MsBadgeMasks{0, 0};
    for (const BadgeObject& b : kBadgeObjects) {
        if (!ms_badge_object_shown(b.object, rules, in.regular_state, in.coop_state, in.second_schedule, badges)) continue;
        AetSlot& s = objects[b.object];
        loop_object(s, kMainLayout, b.comp);
        if (!s.obj) continue;
        if (b.node) {
            aet_node_set_callback(b.node, &s.obj, cb_badges, uintptr_t(uint32_t(b.kind) << 16 | (badges.bonus & b.bits)));
            const bool up = (badges.up & b.up) != 0;
            aet_node_set_visible_by_name(up ? "icon_up2" : "icon_up1", &s.obj, false);
        } else {
            aet_node_set_visible_by_name("shard_info", &s.obj, true);
        }
    }

    // Regions: the second national battle's only when one is scheduled, the special movie's
    // only under its condition.
    g_regions = RegionTable{};
    g_regions.owner = this;
    const bool special = (in.gen_flags & 0x40) && in.card_play;
    for (int e = 0; e < 8; ++e) {
        if (e == 2 && in.second_schedule == 0) continue;
        if (e == 7 && !special) continue;
        const char* name = e == 1 && in.second_schedule != 0 ? "t_m_zenkoku_1" : kEntryRegions[e];
        touch_region_create(&g_regions.r.entry[e], e == 7 ? kSpecialLayout : kMainLayout, name);
    }
    for (int t = 0; t < 2; ++t) touch_region_create(&g_regions.r.tab[t], kMainLayout, kTabRegions[t]);
    touch_region_create(&g_regions.r.end, kMainLayout, "t_m_end");
    touch_region_create(&g_regions.r.op, kSpecialLayout, "t_op");
    const ScreensEnv& e = screens_env();
    if (e.touch_flag) e.touch_flag(1);
    info_window_setup(7.0f);
    if (e.movie_start) e.movie_start();
    state = 0;
}

bool ModeSelectMain::update(ModeSelectWork* w) {
    const ModeSelectLinks& l = mode_select_links();
    for (AetSlot& s : objects)
        if (s.obj && (s.flags & AET_SLOT_DRAW)) aet_obj_update(s.obj);
    // The end of play: this page has its own end button; the credit overlay asks.
    if (!w->confirmed && !w->wipe_request && !(l.wipe_active && l.wipe_active()) && touched(this, 10) && !inside_info())
        gsqt_request_from_select();
    switch (state) {
    case 0:
        state = 1;
        break;
    case 1: {
        if (w->paused || w->confirmed || (l.popup_busy && l.popup_busy())) break;
        for (int e = 0; e < 8; ++e) {
            if (!touched(this, e) || inside_info()) continue;
            if (!rules.usable(e)) {
                scr_se(kCueRefused);
                continue;
            }
            if (e == 7) {
                duck(0.5f);
                state = 2;
            } else {
                w->choice = e;
                w->confirmed = 1;
            }
            scr_se(kCueChosen);
            break;
        }
        for (int t = 0; t < 2 && state == 1; ++t) {
            if (!touched(this, 8 + t) || inside_info() || t == tab) continue;
            tab = t;
            scr_se(kCueTab);
        }
        if (w->confirmed) {
            if (w->choice == 1 || w->choice == 2) {
                w->timer_hold = 1;
                int window = -1;
                for (int k = 2; k >= 0 && window < 0; --k)
                    if (w->rush_state & (0x80u << k)) window = k;
                if (window >= 0 && l.rush_qualifies && l.rush_qualifies(w->rush_event, window)) {
                    // The rush event rides along with the national battle (committed with
                    // the event code when the national battle starts).
                    game_flow().pending_event_code = w->rush_event;
                    game_flow().pending_event_value = window;
                }
            }
            if (w->choice == 5) w->timer_hold = 1;
            if (free_info_window().open) free_info_window().close_request = 1;
            state = 5;
        }
        break;
    }
    case 2:
        if (popup_open(&w->popup, 6, 0x216, 0.0f)) {
            popup_set_priority(&w->popup, 25.0f);
            popup_set_text(&w->popup, kMovieNotice);
        }
        w->popup_time = 600;
        state = 3;
        break;
    case 3: {
        const int result = w->popup ? popup_get_result(&w->popup) : POPUP_ANSWER_NO;  // no notice: no
        if (result == POPUP_ANSWER_OK || result == POPUP_ANSWER_YES || result == POPUP_ANSWER_NO) {
            if (result != POPUP_ANSWER_NO) {
                w->choice = 7;
                w->confirmed = 1;
            }
            w->popup_time = 0;
            w->popup_seconds = 0;
            state = 4;
        } else if (popup_is_timed_out(&w->popup)) {
            popup_set_cursor(&w->popup, 4);
        }
        break;
    }
    case 4:
        if (popup_is_closed(&w->popup)) {
            if (w->popup) popup_close(&w->popup);
            w->popup = nullptr;
            duck(1.0f);
            if (w->confirmed) {
                w->timer_hold = 1;
                if (free_info_window().open) free_info_window().close_request = 1;
                state = 5;
            } else {
                state = 1;
            }
        }
        break;
    case 5:
        switch (w->choice) {
        case 0: w->pending_screen = 3; break;
        case 4: w->pending_screen = 1; break;
        case 6: w->pending_screen = 2; break;
        case 3: w->decided = 1; break;
        default:
            if (l.operator_closed && !l.operator_closed()) return false;
            w->decided = 1;
            break;
        }
        w->wipe_request = 1;
        state = 6;
        break;
    default:
        break;
    }
    info_window_update();
    return false;
}

void ModeSelectMain::end(ModeSelectWork* w) {
    aet_obj_free_array(objects, 72);
    CustomData c;
    if (card_services().pdata_get_custom(c)) {
        // The display-flags word of the customise block keeps the tab (bit 0x40: equipment).
        constexpr size_t kDisplayFlags = 0;
        if (tab == 1)
            c.b[kDisplayFlags] |= 0x40;
        else
            c.b[kDisplayFlags] &= uint8_t(~0x40);
        card_services().pdata_set_custom(c);
    }
    if (MainRegions* r = regions_of(this)) {
        for (TouchRegion*& t : r->entry) touch_region_destroy(&t);
        for (TouchRegion*& t : r->tab) touch_region_destroy(&t);
        touch_region_destroy(&r->end);
        touch_region_destroy(&r->op);
        g_regions = RegionTable{};
    }
    const ScreensEnv& e = screens_env();
    if (e.touch_flag) e.touch_flag(0);
    if (e.voices_stop) e.voices_stop();
    info_window_release();
    if (w->pending_screen == 2 && e.movie_stop) e.movie_stop();
}

void ModeSelectMain::draw(ModeSelectWork*) {
    aet_obj_draw_array(objects, 72);
    info_window_draw();
}
