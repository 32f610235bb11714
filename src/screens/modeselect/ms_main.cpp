// The main mode-select screen: entry rules, choice by touch and the special-movie notice.
#include "screens/modeselect/ms_main.h"

#include "screens/modeselect/ms_callbacks.h"
#include "screens/modeselect/ms_frame.h"
#include "screens/modeselect/ms_info.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/debugflags.h"
#include "card/card_services.h"
#include "card/opsetting.h"
#include "card/pdata.h"
#include "customize/custom_data.h"
#include "player/pilot_robot.h"
#include "model/avatar.h"
#include "netservice/nickname.h"
#include "core/gameflow.h"
#include "score/event_sched.h"
#include "core/genparam.h"
#include "hud/popup.h"
#include "screens/gameseq/end_play.h"
#include "screens/gameseq/free_info.h"
#include "screens/screens_env.h"
#include "hud/wipe.h"
#include "sound/stream.h"
#include "screens/screens_imports.h"
#include "sound/sound.h"
#include "ui2d/aet.h"
#include "render/spr.h"
#include "render/spr_queue.h"
#include "ui2d/touch.h"

namespace {

// The minimum pilot class of an event, from its record (0 without one).
int event_min_class(uint16_t id) {
    // The tests run in this order so that id 0 never reaches the lookup and the record is parsed
    // only after it was found. Each failure ends as 0, the same value as an event that asks for no
    // class.
    uint8_t raw[GP_EVENT_SIZE];
    MsInfoRecord rec;
    if (!id || gen_param_find_event(raw, id) < 0 || !ms_info_parse(raw, sizeof raw, rec)) return 0;
    return rec.min_class;
}

constexpr uint32_t kMainLayout = 0x40001;
constexpr uint32_t kSpecialLayout = 0x120001;
constexpr uint32_t kLockSprite = 0x400141;
constexpr int32_t kCueRefused = 0x100BF, kCueChosen = 0x100CE, kCueTab = 0x100E0;
// Tested against the game flow's flags: it decides whether the entries that need a card can be
// used.
constexpr uint32_t kCardPlay = 0x1000000;
// Tested against the status word of the player data: once set, entry 7 stays off.
constexpr uint32_t kStatusMovieShown = 0x2000000;
constexpr const char* kMovieNotice = "ムービーの再生は一回のプレイにつき一度となります。";

// The index is the entry number used throughout this screen: the same e selects rules.enabled[e],
// the button object 18 + e and the dark overlay 27 + e. Entry 7 lies in the special layout, the
// others in the main one.
const char* const kEntryRegions[8] = {"t_m_cpu", "t_m_zenkoku", "t_m_zenkoku_2", "t_m_custom",
                                      "t_m_event", "t_m_clan", "t_m_coop", "t_btn_sp"};
const char* const kTabRegions[2] = {"t_friend", "t_sobi"};

// The regions of a main screen object, kept beside it (the object's header stays small).
struct MainRegions {
    // Each pointer stays null until its region is created, and readers test for that. Entry 2 and
    // entry 7 can stay null for the whole screen, and the three buttons exist only while a friend
    // window is open.
    TouchRegion* entry[8] = {};
    TouchRegion* tab[2] = {};
    TouchRegion* end = nullptr;
    TouchRegion* op = nullptr;
    TouchRegion* friends[4] = {};
    TouchRegion* buttons[3] = {};  // yes, no, OK of the friend window
};
// The friend regions carry kRegionMenu from their creation. kRegionSkip is set and cleared by
// show_tab as the friend tab goes and comes.
constexpr uint32_t kRegionMenu = 0x40, kRegionSkip = 0x20;

MainRegions* regions_of(const ModeSelectMain* m);

struct RegionTable {
    // Tags the table with the screen that filled it, so that another object cannot read or destroy
    // these regions.
    const ModeSelectMain* owner = nullptr;
    MainRegions r;
};
RegionTable g_regions;  // one main screen at a time

// Gives null before begin() has claimed the table and after end() has cleared it, so every caller
// tests the result.
MainRegions* regions_of(const ModeSelectMain* m) { return g_regions.owner == m ? &g_regions.r : nullptr; }

// One index covers three groups: 0..7 are the entries, 8 and 9 the tabs, 10 the end button. Index
// 9, for example, reads tab[1]; anything above 10 reads as not touched.
bool touched(const ModeSelectMain* m, int index) {
    const MainRegions* r = regions_of(m);
    if (!r) return false;
    const TouchRegion* t = index < 8 ? r->entry[index] : index < 10 ? r->tab[index - 8] : index == 10 ? r->end : nullptr;
    return t && (t->state & TOUCH_PRESSED);
}

// Touches inside the open information window belong to that window, so the menu's handlers ask
// this before they act on a region of their own.
bool inside_info() { return free_info_window().open && info_window_touch_inside(); }

// A friend region (0..3) or the friend window's yes (4), no (5) or OK (6).
bool friend_touched(const ModeSelectMain* m, int index) {
    const MainRegions* r = regions_of(m);
    if (!r || index < 0 || index > 6) return false;
    const TouchRegion* t = index < 4 ? r->friends[index] : r->buttons[index - 4];
    return t && (t->state & TOUCH_PRESSED);
}

// Creates a region just to read its centre and destroys it again on both outcomes. Callers keep
// the returned flag, because a region the layout lacks gives them no usable position.
bool region_centre(uint32_t layout, const char* name, float out[3]) {
    TouchRegion* r = nullptr;
    touch_region_create(&r, layout, name);
    const bool ok = r && touch_region_center(r, out);
    touch_region_destroy(&r);
    return ok;
}

// A composition the layout lacks leaves the slot empty (so nothing waits for it).
void play_at(AetSlot& s, uint32_t layout, const char* comp, const float* pos, bool intro, float priority = 7.0f) {
    // With the intro the object runs from "st" through to "loop_end" and then repeats "loop_st" to
    // "loop_end"; without it, it starts inside the loop at once.
    const bool ok = aet_obj_setup_segment_loop(layout, 0, &s.obj, comp, intro ? "st" : "loop_st", "loop_end", "loop_st",
                                               "loop_end", priority);
    // The draw flag is cleared together with the object, because update() advances only slots that
    // have both.
    if (!ok) {
        aet_obj_release(&s.obj);
        s.flags &= ~uint32_t(AET_SLOT_DRAW);
        return;
    }
    s.flags |= AET_SLOT_DRAW;
    // Without a position the object stays where the layout itself puts it.
    if (pos) aet_obj_set_pos(&s.obj, pos[0], pos[1], 0.0f);
}

void stop_slot(AetSlot& s) {
    aet_obj_release(&s.obj);
    s.flags &= ~uint32_t(AET_SLOT_DRAW);
}

// An empty slot counts as finished. The friend window waits on several slots of which only some
// are filled, so a missing button must not hold it up. The null test comes first because the two
// calls need an object.
bool finished_or_absent(AetSlot& s) { return !s.obj || aet_obj_is_finished(&s.obj) || !aet_obj_is_active(&s.obj); }

// Lowers the music to 0.5 when the movie notice is asked for; state 4 of update() brings it back
// to 1.0.
void duck(float v) { snd_bgm_set_volume(v); }

// "time_server_DM": the local time.
bool cb_clock(SprDraw* s, uintptr_t) {
    if (!s) return true;
    const std::tm t = scr_local_time();
    // Static because only its address is handed on: the text must outlive this call. The next call
    // overwrites it.
    static char text[16];
    // The clamps keep each field at two digits, so the text is 8 characters and its terminator,
    // well within 16. Second 60 is allowed because std::tm permits a leap second.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", std::clamp(t.tm_hour, 0, 23), std::clamp(t.tm_min, 0, 59),
                  std::clamp(t.tm_sec, 0, 60));
    return aet_node_text_callback(s, uintptr_t(text));
}
// "difficulty_DM": the difficulty sprite of a grade band 0..3.
bool cb_difficulty(SprDraw* s, uintptr_t band) {
    // Bands 2 and 3 share one sprite. The band is unsigned, so the upper limit alone keeps the
    // index inside the table.
    static const uint32_t kSprites[4] = {0x5000e, 0x5000d, 0x50010, 0x50010};
    if (s) aet_node_draw_sprite(nullptr, s, kSprites[std::min<uintptr_t>(band, 3)]);
    return true;
}

// Indexed by entry number. Entry 1 takes another name, chosen in begin(), while a second national
// battle is scheduled.
const char* const kBlackComps[8] = {"m_btn_cpu_black",   "m_btn_zenkoku_black", "m_btn_zenkoku_2_black",
                                    "m_btn_cust_black",  "m_btn_event_black",   "m_btn_clan_black",
                                    "m_btn_coop_black",  "btn_sp_black"};
// One row for each badge object: the bits are the part of the bonus mask it counts, up is its
// single bit in the up mask, and kind picks the callback that draws the sprites.
struct BadgeObject {
    int object;
    const char* comp;
    const char* node;  // null: the shard badge
    int kind;
    uint16_t bits;
    uint8_t up;
};
// The bits repeat the masks tested in ms_badge_object_shown, so a change to one needs the same
// change to the other. Bit 0x4000 is in the first four rows and therefore badges four modes at
// once. Objects 58 and 59 share entry 6 but count separate bits.
const BadgeObject kBadgeObjects[] = {{37, "bonus_zen1", "zen1_up_DM", 0, 0x6491, 0x1}, {40, "bonus_zen2", "zen2_up_DM", 1, 0x6922, 0x2},
                                     {48, "bonus_eve", "eve_up_DM", 2, 0x4004, 0x4},   {58, "bonus_uni", "uni_up_DM", 3, 0x5248, 0x8},
                                     {59, "up_uni", nullptr, 3, 0x8000, 0x8}};

// A composition the layout lacks leaves the slot empty.
void loop_object(AetSlot& s, uint32_t layout, const char* comp) {
    // Unlike play_at this has no intro and sets no position, so it suits objects whose place is
    // fixed by the layout.
    if (!aet_obj_setup_segment_loop(layout, 0, &s.obj, comp, "loop_st", "loop_end", "loop_st", "loop_end", 7.0f)) {
        aet_obj_release(&s.obj);
        s.flags &= ~uint32_t(AET_SLOT_DRAW);
        return;
    }
    s.flags |= AET_SLOT_DRAW;
}

}  // namespace

// A badge needs two things: its entry can be chosen right now, and the bonus mask has at least one
// of its bits. The event modes must also be in state 2, and the second battle in phase 2. A bonus
// of 0x0010, for example, lights only object 37.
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

// Maps an object number to the composition it plays, with null meaning that the object is not
// shown in this situation. begin() skips nulls, so the conditions for the information and status
// plates are all decided here, from the finished rules.
const char* ms_main_object_comp(int object, const MsEntryRules& r, const MsEntryInputs& in) {
    static const char* const kRegular[4] = {"m_btn_event_plan", "m_btn_event_today", "m_btn_event_now",
                                            "m_btn_event_today_end"};
    static const char* const kCoop[4] = {"m_btn_coop_plan", "m_btn_coop_today", "m_btn_coop_now", "m_btn_coop_today_end"};
    const bool second = in.second_schedule != 0;
    // The same condition is tested again in begin() for the dark overlay and the touch region of
    // entry 7; the three must agree, or a button would stand without its region.
    const bool special = (in.gen_flags & 0x40) && in.card_play;
    switch (object) {
    // The other button needs both the operator flag and a store word from 1 to 199; 0 and 200 give
    // the ordinary one.
    case 18: return (in.op_flags & 0x20) && in.store_word >= 1 && in.store_word <= 199 ? "m_btn_tenpo" : "m_btn_cpu";
    case 19: return second ? "m_btn_zenkoku_1" : "m_btn_zenkoku";
    case 20: return second ? "m_btn_zenkoku_2" : nullptr;
    case 21: return "m_btn_custom";
    case 22: {
        static const char* const kEvent[5] = {"m_btn_event", "m_btn_daikobo", "m_btn_scramble", "m_btn_squad",
                                              "m_btn_seiatsu"};
        // A button kind outside 0..4 falls back to the plain event button instead of reading past
        // the table.
        return kEvent[in.event_button >= 0 && in.event_button <= 4 ? in.event_button : 0];
    }
    case 23: return "m_btn_clan";
    case 24: return "m_btn_coop";
    case 25: return special ? "btn_sp" : nullptr;
    case 26: return "m_btn_end";
    case 35: return !r.usable(0) ? "m_btn_cpu_info02" : nullptr;
    case 36: return !r.usable(1) ? (second ? "m_btn_zen_info04" : "m_btn_zen_info02") : nullptr;
    case 39: return second && r.locked[2] ? "m_btn_zen_info05" : nullptr;
    // Objects 43 and 44 exclude each other by flag 0x8: the same disabled entry 3 shows one plate
    // or the other according to what turned it off. A locked entry shows neither.
    case 43: return !r.enabled[3] && !(in.app_ctrl & 0x8) && !r.locked[3] ? "m_btn_custom_info02" : nullptr;
    case 44: return !r.enabled[3] && (in.app_ctrl & 0x8) && !r.locked[3] ? "m_btn_custom_info03" : nullptr;
    case 46: return !in.regular_event && !r.locked[4] ? "m_btn_eve_info02" : nullptr;
    case 47: return r.locked[4] ? "m_btn_eve_info03" : nullptr;
    // State -1, which stands for no state to show, gives no plate. The table order follows
    // ms_event_display_state: state 2 gives "m_btn_event_now".
    case 49: return in.regular_event && in.regular_state >= 0 && in.regular_state <= 3 ? kRegular[in.regular_state] : nullptr;
    // The missing-team plate and the next one never show together: no_team selects this one, while
    // every other reason for a closed entry 5, a lock included, selects object 52.
    case 51: return !r.enabled[5] && r.no_team && !r.locked[5] ? "m_btn_clan_info02" : nullptr;
    case 52: return (!r.enabled[5] && !r.no_team) || r.locked[5] ? "m_btn_clan_info03" : nullptr;
    case 56: return !in.coop_event && !r.locked[6] ? "m_btn_coop_info02" : nullptr;
    case 57: return r.locked[6] ? "m_btn_coop_info03" : nullptr;
    case 60: return in.coop_event && in.coop_state >= 0 && in.coop_state <= 3 ? kCoop[in.coop_state] : nullptr;
    default: return nullptr;
    }
}

// The first match wins, so the order ranks the kinds. A rule with 5 in byte 23 gives 2 even on a
// squad stage, and the stage matters only when byte 23 is neither 2 nor 5.
int ms_event_button_of(const uint8_t* rule, bool squad_stage) {
    if (!rule) return 0;
    if (rule[23] == 2) return 1;
    if (rule[23] == 5) return 2;
    if (squad_stage) return 3;
    // Bytes 32 and 33 form one 16-bit value, low byte first, and only whether it is zero counts:
    // bytes 0 and 1 make 256, so the result is 4.
    return (rule[32] | rule[33] << 8) != 0 ? 4 : 0;
}

// Subtracting 18 turns a button object into its entry number, 18..25 becoming 0..7. The range test
// comes first, so that usable() never gets a number outside that range.
bool ms_main_button_loops(int object, const MsEntryRules& r) { return object >= 18 && object <= 25 && r.usable(object - 18); }

// The mask can hold several bits, and the order of the tests decides between them: 0x11 gives 1
// and 0x22 gives 3. State 2, the one in which an event can be joined, therefore comes out only
// when bits 0x10, 0x1 and 0x20 are all clear.
int ms_event_display_state(uint32_t mask) {
    if (mask & 0x10) return 1;
    if (mask & 0x1) return 0;
    if (mask & 0x20) return 3;
    if (mask & 0x2) return 2;
    return -1;
}

// Works by elimination: every entry starts enabled and each condition can only switch some off, so
// most of the tests could stand in any order. The exceptions are the team test, the fallback to
// entry 0 and the default choice, which read what the earlier steps left.
MsEntryRules ms_main_entry_rules(const MsEntryInputs& in) {
    MsEntryRules r{};
    for (int e = 0; e < 8; ++e) r.enabled[e] = true;
    auto off = [&r](std::initializer_list<int> es) {
        for (int e : es) r.enabled[e] = false;
    };
    // This one operator flag closes entries 1, 2, 4, 5 and 6 through the separate tests below;
    // entries 0, 3 and 7 do not depend on it.
    const bool op_off = in.op_flags & 0x20;
    if (!in.network || (in.app_ctrl & 0x2) || op_off) off({1, 2});
    if (!in.card_play) off({3, 4, 6});
    // Any other nonzero phase still shows the second battle's button, but it cannot be chosen.
    if (in.second_schedule != 2) off({2});
    // Every condition must hold for the event to open. The class limit is inclusive: with a
    // minimum of 5, class 4 is refused and class 5 gets in.
    if (!in.regular_event || (in.app_ctrl & 0x4) || op_off || in.regular_state != 2 ||
        in.player_class < in.regular_min_class)
        off({4});
    if (!in.coop_event || (in.app_ctrl & 0x1000) || op_off || in.coop_state != 2 || in.player_class < in.coop_min_class)
        off({6});
    if (!in.card_play || in.movie_shown) off({7});
    // A lock is kept apart from enabled, because a locked entry gets a lock sprite in draw() and
    // different information plates.
    if ((in.app_ctrl & 0x200) && !(in.gen_flags & 0x2)) r.locked[3] = true;
    // Bit 0x1 cancels the four bits tested inside: 0x6 closes entries 1, 2 and 4, while 0x7 closes
    // none. Bit 0x10 is read further down and is not covered by it.
    if (!(in.restriction & 0x1)) {
        if (in.restriction & 0x2) off({1, 2});
        if (in.restriction & 0x4) off({4});
        if (in.restriction & 0x8) off({5});
        if (in.restriction & 0x20) off({6});
    }
    // A penalty leaves only entries 0, 3 and 7.
    if (in.penalty) off({1, 2, 4, 5, 6});
    if (!in.network || !in.title_link || (in.app_ctrl & 0x1) || op_off) off({5});
    // Must follow all the other tests that can close entry 5. no_team then means that the team was
    // the only thing missing, and the matching plate does not hide a different reason.
    if (r.enabled[5] && in.team_word == 0) {
        r.enabled[5] = false;
        r.no_team = true;
    }
    if (in.app_ctrl & 0x8) off({3});
    // Entry 0 closes only when flag 0x10 is joined by either flag 0x800 or restriction bit 0x10;
    // neither side is enough alone.
    if ((in.app_ctrl & 0x10) && ((in.app_ctrl & 0x800) || (in.restriction & 0x10))) off({0});
    bool any = false;
    // Entry 7 is left out on purpose of the count: a screen on which only the movie could be
    // chosen still gets entry 0 back, so there is always a mode to enter when the time runs out.
    for (int e = 0; e < 7; ++e) any = any || r.usable(e);
    if (!any) {
        r.enabled[0] = true;
        r.locked[0] = false;
    }
    // Entry 1 is preferred, then entry 0, then the lowest usable number. With 0 and 1 closed and 3
    // and 5 open, the choice is 3.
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

// Fills everything the two tabs show about the player before any object exists. begin() must have
// set rush_state_display already, because the own profile takes it from the member and not from a
// parameter.
void ModeSelectMain::panel_begin(ModeSelectWork* w, int regular_state, int coop_state) {
    const PlayerData& pd = pdata_current();
    const int32_t status[2] = {pd.friend_requests[0].status, pd.friend_requests[1].status};
    CustomData c;
    // A failed read leaves the block empty, so the code below never works on a half-filled one.
    if (!pdata_get_custom(c)) c = CustomData{};
    panel = MsFriendPanel{};
    // The first two bytes of the customise block form the word from which the last tab is
    // restored; end() writes bit 0x40 back into the first of them.
    tab = ms_panel_begin(panel, pd.friend_panel, status, uint16_t(c.b[0] | c.b[1] << 8));
    MsOwnProfileSource own;
    own.regular_state = regular_state;
    own.coop_state = coop_state;
    own.rush_state = rush_state_display;
    pdata_get_name(own.name, sizeof own.name);
    own.cls = pdata_get_class();
    pdstats_type_use(pd.stats, own.type_first);
    panel.records[msprof::OWN] = ms_profile_fill_own(own);
    // A pilot without a robot of its own (no card) battles on the starting set: its box
    // shows that set, not locked or nameless plates.
    CustomData shown = c;
    // The starting set goes into a copy. The avatar further down still uses the player's real
    // items, and nothing of the set reaches the saved data.
    if (!player_data_robot(&shown)) cstm_custom_data_init_coloured(&shown, 218);
    equipment = ms_equipment_view(shown, pdata_has_selected_item(), nullptr);
    uint16_t items[6];
    for (int i = 0; i < 6; ++i) items[i] = cd_avatar(c, i);
    // The slot has to be emptied first, because avatar_make leaves an occupied slot as it is.
    avatar_drop(msprof::OWN);
    avatar_make(msprof::OWN, items);
    (void)w;
}

void ModeSelectMain::build_friends(bool animate) {
    // While requests are pending, the slots are only placed as they stand. panel_update calls
    // again once the answers are in, with loading already cleared.
    if (panel.loading) {
        place_friends(animate);
        return;
    }
    pdata_apply_friend_results();
    // The player data keeps the friends' keys only: every entry reads "details missing".
    MsFriendEntry entries[4];
    PdataFriend raw[4];
    // The clamp keeps a negative or too large count from running past the two arrays of four.
    const int n = std::clamp(pdata_get_friend_entries(raw), 0, 4);
    for (int k = 0; k < n; ++k) entries[k].key = raw[k].id;
    show_friends(entries, n, animate);
}

// Turns a list of entries into the panel's four slots, brings the avatars into line with them and
// then places the plates. A count below 4 leaves the remaining slots without a key.
void ModeSelectMain::show_friends(const MsFriendEntry (&entries)[4], int count, bool animate) {
    const int n = std::clamp(count, 0, 4);
    MsEventIds ids;
    // Without a work block the event ids keep their initial values and the list is still built.
    if (ModeSelectWork* w = gsms_work()) {
        ids.regular = w->regular_event;
        ids.coop = w->coop_event;
        ids.rush = w->rush_event;
    }
    // Read from the player's own record, so panel_begin must have filled that first.
    ids.regular_scramble = panel.records[msprof::OWN].flags & msprof::SCRAMBLE;
    // A name counts as found only when the text is neither null nor empty.
    const MsNicknameFn nick = [](const uint16_t ids2[2], char* out, int cap, uint32_t* colour) {
        const char* t = nickname_get_text(ids2, out, size_t(cap), colour);
        return t && *t;
    };
    ms_friend_build(panel, entries, n, ids, nick);
    // A slot keeps its avatar while it shows the same friend.
    for (int k = 0; k < 4; ++k) {
        // A friend on another card is treated like an empty slot here, so no avatar is made for
        // it.
        const uint32_t key = k < n && !entries[k].other_card ? entries[k].key : 0;
        if (key != avatar_keys[k]) avatar_drop(k);
        // Has to come after the drop, which sets the stored key to 0. Calling avatar_make for an
        // unchanged friend costs nothing, since it returns at once for an occupied slot.
        avatar_keys[k] = key;
        if (key) avatar_make(k, entries[k].avatar);
    }
    place_friends(animate);
}

// The friend slots' plates where their regions lie, then the tab's objects.
void ModeSelectMain::place_friends(bool animate) {
    // Each slot has five objects: 0 is the base, 1 the text that carries the profile, 2 and 3 the
    // notes for another card and for loading, and 4 the dark overlay, which update() handles.
    for (int k = 0; k < 4; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "t_friend_btn_%d", k + 1);
        float pos[3] = {};
        const bool placed = region_centre(kMainLayout, name, pos);
        AetSlot* f = friend_objects[k];
        const MsFriendSlot& s = panel.slots[k];
        if (s.key) {
            play_at(f[0], kMainLayout, s.comrade ? "friend_senyu_base" : "friend_mark_base", placed ? pos : nullptr, animate);
            play_at(f[1], kMainLayout, s.comrade ? "friend_senyu_txt" : "friend_mark_txt", placed ? pos : nullptr, animate);
            if (s.other_card)
                play_at(f[2], kMainLayout, "friend_senyu_diffarent_card", placed ? pos : nullptr, false);
            else
                stop_slot(f[2]);
            // The loading note gives way to the other-card note, so at most one of the two is up.
            if (s.details_missing && !s.other_card)
                play_at(f[3], kMainLayout, "friend_loading", placed ? pos : nullptr, false);
            else
                stop_slot(f[3]);
            // Follows the setup of object 1, because the profile is bound into that object and a
            // new one starts without it.
            bind_profile(k);
        } else {
            play_at(f[0], kMainLayout, "friend_no_base", placed ? pos : nullptr, animate);
            for (int o = 1; o < 4; ++o) stop_slot(f[o]);
        }
    }
    // Runs last because the plates were just created anew; on the equipment tab they have to be
    // hidden again.
    show_tab();
}

// Only switches visibility and the touch attribute; the hidden objects keep playing. That makes it
// cheap to call after every change of the tab, the list or the spinner.
void ModeSelectMain::show_tab() {
    const bool friends = tab == 0;
    for (int o = 6; o <= 11; ++o)
        if (objects[o].obj) aet_obj_set_visible(&objects[o].obj, !friends);
    // Overrides what the loop just set for object 11: the lock plate shows only when no requested
    // weapon is there. It must stay after the loop.
    if (objects[11].obj) aet_obj_set_visible(&objects[11].obj, !friends && !equipment.has_requested);
    if (objects[12].obj) aet_obj_set_visible(&objects[12].obj, friends && panel.count == 0 && !panel.loading);
    // The spinner stays visible after loading has ended until its closing animation is through.
    // For that time it can stand beside the new list.
    if (objects[13].obj) aet_obj_set_visible(&objects[13].obj, friends && (panel.loading || spinner_closing));
    if (objects[14].obj) aet_obj_set_visible(&objects[14].obj, friends && panel.count > 0);
    for (auto& f : friend_objects)
        for (AetSlot& s : f)
            if (s.obj) aet_obj_set_visible(&s.obj, friends);
    for (AetSlot& s : window_objects)
        if (s.obj) aet_obj_set_visible(&s.obj, friends);
    // Hidden plates must not take touches, so their regions are marked to be skipped while the
    // equipment tab is up.
    if (MainRegions* r = regions_of(this))
        for (TouchRegion* t : r->friends)
            if (t) t->attr = friends ? (t->attr & ~kRegionSkip) : (t->attr | kRegionSkip);
}

void ModeSelectMain::window_objects_open() {
    const int k = std::clamp(panel.chosen, 0, 3);
    // The last slot uses its own variants of the window. For slot 3 with the OK window the names
    // become "friend_select_frame_2", "friend_window_4" and "friend_btn_ok_2", with the region
    // "t_friend_btn_ok_4".
    const char* v = k == 3 ? "_2" : "_1";
    char name[48];
    std::snprintf(name, sizeof name, "t_friend_btn_%d", k + 1);
    float pos[3] = {};
    const float* at = region_centre(kMainLayout, name, pos) ? pos : nullptr;
    // Each call writes over the same buffer, so a result has to be used before the next call. The
    // position is unaffected, as it was already read into pos.
    auto comp = [&](const char* base, const char* suffix) {
        std::snprintf(name, sizeof name, "%s%s", base, suffix);
        return name;
    };
    // The window lies over the menu's objects (priority 7).
    constexpr float kWindowPriority = 8.0f;
    play_at(window_objects[0], kMainLayout, comp("friend_select_frame", v), at, true, kWindowPriority);
    const bool ok = panel.window_kind == 1;
    play_at(window_objects[1], kMainLayout, comp("friend_window", ok ? (k == 3 ? "_4" : "_3") : v), at, true,
            kWindowPriority);
    MainRegions* r = regions_of(this);
    const char* const buttons[3] = {"friend_btn_yes", "friend_btn_no", "friend_btn_ok"};
    const char* const regions[3] = {"t_friend_btn_yes_%d", "t_friend_btn_no_%d", "t_friend_btn_ok_%d"};
    for (int b = 0; b < 3; ++b) {
        // Kind 1 gets only the OK button; every other kind gets yes and no. The skipped slots stay
        // empty and count as finished.
        if ((b == 2) != ok) continue;
        // Half a step above the window, so that the buttons lie on top of it.
        play_at(window_objects[2 + b], kMainLayout, comp(buttons[b], v), at, false, kWindowPriority + 0.5f);
        if (r) {
            std::snprintf(name, sizeof name, regions[b], k + 1);
            touch_region_create(&r->buttons[b], kMainLayout, name);
            if (r->buttons[b]) r->buttons[b]->attr |= kRegionMenu;
        }
    }
}

// The regions go first, so nothing can be pressed while the closing animation runs. The objects
// stay until update() sees the window state return to 0 and stops the slots.
void ModeSelectMain::window_objects_close() {
    if (MainRegions* r = regions_of(this))
        for (TouchRegion*& t : r->buttons) touch_region_destroy(&t);
    // The buttons leave from "point", where the press animation started in update() ended; the
    // frame and the window leave straight from their loop.
    for (int b = 2; b < 5; ++b)
        if (window_objects[b].obj) aet_obj_set_segment(&window_objects[b].obj, "point", "end");
    for (int b = 0; b < 2; ++b)
        if (window_objects[b].obj) aet_obj_set_segment(&window_objects[b].obj, "loop_end", "end");
}

void ModeSelectMain::panel_update(ModeSelectWork* w) {
    // The loading watch: once no friend request is pending the list is built again.
    if (panel.loading) {
        const PlayerData& pd = pdata_current();
        const int32_t status[2] = {pd.friend_requests[0].status, pd.friend_requests[1].status};
        if (!ms_friend_requests_pending(status)) {
            // Cleared before the rebuild, since build_friends only places the old slots while it
            // is set.
            panel.loading = false;
            // The spinner runs on to its end instead of its loop.
            if (objects[13].obj) {
                aet_obj_set_segment(&objects[13].obj, "loop_end", nullptr);
                spinner_closing = true;
            }
            build_friends(false);
        }
    }
    // The spinner cannot be hidden when loading ends, only when its last segment is over, so this
    // waits for it and then refreshes the visibility.
    if (spinner_closing && finished_or_absent(objects[13])) {
        spinner_closing = false;
        show_tab();
    }
    // Avatars are drawn into their textures once loaded.
    for (int k = 0; k < 5; ++k)
        if (avatars[k] && !avatar_rendered[k] && !avatar_is_loading(avatars[k])) {
            avatar_render_to_texture(avatars[k]);
            avatar_rendered[k] = true;
        }
    // The result has one bit for each record: 0x5 means that records 0 and 2 changed and are bound
    // again.
    const int changed = ms_profile_tick(panel);
    for (int k = 0; k < 5; ++k)
        if (changed & (1 << k)) bind_profile(k);
    (void)w;
}

void ModeSelectMain::bind_profile(int k) {
    if (k == msprof::OWN) {
        ms_profile_bind(&objects[5].obj, panel.records[k], true, 0, false, 0, profile_days[k], &avatars[k]);
        return;
    }
    // An empty slot has no profile, and its text object may be absent.
    if (k < 0 || k > 3 || !panel.slots[k].key) return;
    const MsFriendSlot& s = panel.slots[k];
    // Another card outranks missing details: a friend with both gets 2, not 1.
    const int binding = s.other_card ? 2 : s.details_missing ? 1 : 0;
    ms_profile_bind(&friend_objects[k][1].obj, panel.records[k], false, binding, s.comrade != 0, s.info_icon,
                    profile_days[k], &avatars[k]);
}

// Avatar slots: 0x4D53 ("MS") << 16 | record.
void ModeSelectMain::avatar_make(int k, const uint16_t items[6]) {
    // An occupied slot is left alone, so a caller who wants a new picture must call avatar_drop
    // first.
    if (k < 0 || k > 4 || avatars[k] || !items) return;
    bool any = false;
    for (int i = 0; i < 6; ++i) any = any || items[i] != 0;
    // Items that are all zero make no avatar. The number of slot 3, for example, is 0x4D530003, so
    // each record keeps its own.
    if (!any || !avatar_create_for(&avatars[k], int32_t(0x4D530000 | k), items)) {
        avatars[k] = nullptr;
        return;
    }
    avatar_collect_sprites(avatars[k]);
    avatar_load(avatars[k], false);
    // Tells panel_update to draw this avatar into its texture once loading is over; doing it here
    // would be too early.
    avatar_rendered[k] = false;
}

void ModeSelectMain::avatar_drop(int k) {
    if (k < 0 || k > 4) return;
    if (avatars[k]) avatar_release(&avatars[k]);
    avatars[k] = nullptr;
    avatar_rendered[k] = false;
    // Only the four friend slots have a stored key; the player's own slot has none to clear.
    if (k < 4) avatar_keys[k] = 0;
}

void ModeSelectMain::timers_update(ModeSelectWork* w) {
    // The frame (the operator's touch outside the information window) and this page's own
    // animated objects.
    const MainRegions* r = regions_of(this);
    const bool op = r && r->op && (r->op->state & TOUCH_PRESSED) && !inside_info();
    // The last argument is false from the moment the movie notice is open until it has closed,
    // that is in states 2 to 4.
    ms_frame_update(frame, w, op, !(w->popup && state >= 2 && state <= 4));
    extras_update(w);
}

// Collects the inputs, derives the rules from them and only then creates objects and regions,
// because nearly every choice of composition depends on the finished rules. The friend list comes
// near the end, when the objects and regions that show_tab switches exist.
void ModeSelectMain::begin(ModeSelectWork* w) {
    w->choice = 1;
    w->decided = 0;
    w->confirmed = 0;
    MsEntryInputs in;
    in.network = screens_imports().net_battle_possible();
    in.second_schedule = opening_hours_phase(pdata_get_class());
    in.app_ctrl = app_ctrl_flags;
    in.op_flags = op_setting_flags();
    in.card_play = game_flow().flags & kCardPlay;
    in.regular_event = w->regular_event;
    in.coop_event = w->coop_event;
    // An event id of 0 gives -1 without asking the schedule, and -1 matches none of the states
    // tested later.
    auto display = [](uint16_t id) { return id ? ms_event_display_state(event_sched_eval_id(id)) : -1; };
    in.regular_state = display(w->regular_event);
    in.coop_state = display(w->coop_event);
    // Must stand before panel_begin, which copies it into the player's own profile.
    rush_state_display = display(w->rush_event);
    panel_begin(w, in.regular_state, in.coop_state);
    in.regular_min_class = event_min_class(w->regular_event);
    in.coop_min_class = event_min_class(w->coop_event);
    in.player_class = pdata_get_class();
    const PlayerData& pd = pdata_current();
    in.movie_shown = pd.status & kStatusMovieShown;
    in.gen_flags = gen_param_live()[0];
    in.store_word = uint16_t(gen_param_live()[0x58] | gen_param_live()[0x59] << 8);
    if (w->regular_event) {
        // The event button shows the kind of the event's rule.
        uint8_t rec[888];
        // The index comes from the event record, so it is checked against the number of rules
        // before it is used to fetch one. If either test fails, the button kind keeps its initial
        // value.
        if (gen_param_find_event(rec, w->regular_event) >= 0 && rec[GP_EVENT_RULE_INDEX_OFS] < GP_RULE_COUNT) {
            const int r = rec[GP_EVENT_RULE_INDEX_OFS];
            in.event_button = ms_event_button_of(gen_param_rule(r), rule_stage_is_listed(r));
        }
    }
    // The modes' restrictions have no owner yet: none restricted.
    std::memset(w->restrictions, 0, sizeof w->restrictions);
    in.restriction = w->restrictions[0];
    in.penalty = pdata_has_penalty();
    in.title_link = screens_imports().title_link_level() != 0;
    in.team_word = ms_team_word();
    rules = ms_main_entry_rules(in);
    // Replaces the provisional 1 set at the top, so that a choice made by timeout lands on an
    // entry the rules allow.
    w->choice = rules.default_choice;

    // The entry buttons: intro, then their loop while the entry is usable (else they stay at
    // the end of the intro); the information and status plates by the rules.
    for (int o = 18; o <= 26; ++o) {
        const char* comp = ms_main_object_comp(o, rules, in);
        if (!comp) continue;
        AetSlot& s = objects[o];
        const uint32_t layout = o == 25 ? kSpecialLayout : kMainLayout;
        // The end button has no rule of its own and loops in every case.
        if (o == 26 || ms_main_button_loops(o, rules))
            aet_obj_setup_segment_loop(layout, 0, &s.obj, comp, "st", "loop_end", "loop_st", "loop_end", 7.0f);
        else
            aet_obj_setup_segment(layout, 0, &s.obj, comp, "st", "loop_st", 7.0f);
        s.flags |= AET_SLOT_DRAW;
    }
    // The frame, header, clock plate, title and game-point guide; the first-win plate with a
    // card play.
    loop_object(objects[1], kSpecialLayout, "waku");
    loop_object(objects[3], kMainLayout, "gp_guide");
    if (in.card_play) loop_object(objects[4], kMainLayout, "first_win");
    // The shared frame: header, select time, sign, title, operator and balloon, countdown
    // warning, consumption notice and title text (61..71).
    ms_frame_begin(frame, &objects[61], w, 0, 0x4001a5, 0);
    loop_object(objects[2], kSpecialLayout, "time_server");
    // The callback is bound only to an existing object and draws the text anew each time the node
    // is drawn, so the clock needs no update of its own.
    if (objects[2].obj) aet_node_set_callback("time_server_DM", &objects[2].obj, cb_clock, 0);
    // The co-operative button's difficulty: the grade band's sprite while the event can be
    // joined (usable, open, the class reached, a card play, network and title link up).
    if (objects[24].obj) {
        // Although the rules already cover most of these, network and title link are tested here
        // in addition: without them entry 6 may be usable, but no difficulty is shown.
        const bool coop_ok = rules.usable(6) && in.coop_event && in.coop_state == 2 && in.player_class >= in.coop_min_class &&
                             in.card_play && in.network && in.title_link;
        if (coop_ok)
            aet_node_set_callback("difficulty_DM", &objects[24].obj, cb_difficulty,
                                  uintptr_t(std::clamp(ms_grade_band(), 0, 3)));
        else
            aet_node_set_visible_by_name("difficulty_DM", &objects[24].obj, false);
    }
    for (int o : {35, 36, 39, 43, 44, 46, 47, 49, 51, 52, 56, 57, 60})
        if (const char* comp = ms_main_object_comp(o, rules, in)) loop_object(objects[o], kMainLayout, comp);

    // Dark overlays of the entries that cannot be chosen, and the bonus badges.
    const bool special_on = (in.gen_flags & 0x40) && in.card_play;
    for (int e = 0; e < 8; ++e) {
        // No overlay for an entry that can be chosen, nor for one whose button is not on the
        // screen at all. A movie already shown keeps its button, so that one is darkened.
        if (rules.usable(e) || (e == 2 && in.second_schedule == 0) || (e == 7 && !special_on)) continue;
        const char* comp = e == 1 && in.second_schedule != 0 ? "m_btn_zenkoku_1_black" : kBlackComps[e];
        loop_object(objects[27 + e], e == 7 ? kSpecialLayout : kMainLayout, comp);
    }
    MsBadgeInputs bi = ms_badge_inputs_now(in.second_schedule, w->regular_event, w->coop_event);
    bi.hour = scr_local_time().tm_hour;
    badges = ms_badge_masks(bi);
    for (const BadgeObject& b : kBadgeObjects) {
        // Badges are decided after the rules and the masks, since a closed entry must not
        // advertise a bonus.
        if (!ms_badge_object_shown(b.object, rules, in.regular_state, in.coop_state, in.second_schedule, badges)) continue;
        AetSlot& s = objects[b.object];
        loop_object(s, kMainLayout, b.comp);
        if (!s.obj) continue;
        if (b.node) {
            // The badges' callbacks stack one sprite per counted bit, 12 pixels apart.
            static bool (*const kBadgeCallbacks[4])(SprDraw*, uintptr_t) = {aet_cb_badges_zen1, aet_cb_badges_zen2,
                                                                           aet_cb_badges_event, aet_cb_badges_coop};
            // Only the bits of this row are passed. A bonus of 0x6001 gives object 37 three
            // sprites (0x6001) and object 40 two (0x6000).
            aet_node_set_callback(b.node, &s.obj, kBadgeCallbacks[b.kind & 3], uintptr_t(badges.bonus & b.bits));
            // The node holds both icons, and the one that does not apply is hidden: with the bit
            // set "icon_up1" remains.
            const bool up = (badges.up & b.up) != 0;
            aet_node_set_visible_by_name(up ? "icon_up2" : "icon_up1", &s.obj, false);
        } else {
            aet_node_set_visible_by_name("shard_info", &s.obj, true);
        }
    }

    // Regions: the second national battle's only when one is scheduled, the special movie's
    // only under its condition.
    g_regions = RegionTable{};
    // Set before the regions are created and before the friend list is built, because show_tab
    // finds them through the owner. Clearing the table only forgets pointers; destroying the
    // regions is the job of end().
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
    for (int k = 0; k < 4; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "t_friend_btn_%d", k + 1);
        touch_region_create(&g_regions.r.friends[k], kMainLayout, name);
        if (g_regions.r.friends[k]) g_regions.r.friends[k]->attr |= kRegionMenu;
    }
    // The equipment tab's objects (6..11) and the friend tab's marks (12..14, 17).
    loop_object(objects[5], kMainLayout, "chara_base");
    // Needs object 5, which the line above has just set up.
    bind_profile(msprof::OWN);
    loop_object(objects[6], kMainLayout, "sobi_base");
    for (int t = 0; t < 4; ++t) {
        char name[32];
        std::snprintf(name, sizeof name, "t_sobi_btn_%d", t + 1);
        float pos[3] = {};
        const bool placed = region_centre(kMainLayout, name, pos);
        play_at(objects[7 + t], kMainLayout, equipment.unlocked[t] ? "sobi_wep_txt" : "sobi_lock", placed ? pos : nullptr,
                false);
        static const char* const kWeaponNodes[4] = {"txt_main_DM", "txt_sub_DM", "txt_extra_DM", "txt_spe_DM"};
        // The callback gets one number: the weapon in the low 16 bits and bit 16 for a category
        // the player owns. Weapon 0x0123 becomes 0x10123 when owned. A locked set has no names to
        // fill.
        if (equipment.unlocked[t] && objects[7 + t].obj)
            for (int k = 0; k < 4; ++k)
                aet_node_set_callback(kWeaponNodes[k], &objects[7 + t].obj, aet_cb_weapon_name,
                                      uintptr_t(equipment.weapons[t][k]) | uintptr_t(equipment.category_owned[t][k] ? 1u << 16 : 0));
    }
    if (objects[6].obj) {
        static const char* const kPartNodes[4] = {"txt_head_DM", "txt_body_DM", "txt_arm_DM", "txt_leg_DM"};
        for (int k = 0; k < 4; ++k)
            aet_node_set_callback(kPartNodes[k], &objects[6].obj, aet_cb_part_name, uintptr_t(equipment.parts[k]));
        // A requested weapon always carries the owned bit. Without one the node gets a callback
        // that draws nothing, so the layout's own content does not appear.
        if (equipment.has_requested)
            aet_node_set_callback("txt_rqwep_DM", &objects[6].obj, aet_cb_weapon_name, uintptr_t(equipment.requested) | 1u << 16);
        else
            aet_node_set_callback("txt_rqwep_DM", &objects[6].obj, aet_cb_nothing, 0);
    }
    loop_object(objects[11], kMainLayout, "sobi_lock_rqwep");
    loop_object(objects[12], kMainLayout, "friend_info_mark");
    loop_object(objects[13], kMainLayout, "friend_loading_spinner");
    loop_object(objects[14], kMainLayout, "friend_guide");
    if (!panel.available) loop_object(objects[17], kMainLayout, "friend_tab_friend_black");
    // Follows the objects 11 to 14 and the regions, since it ends in show_tab, which skips
    // whatever does not exist yet.
    build_friends(true);
    scr_touch_menu_input(true);
    info_window_setup(7.0f);
    scr_movie_start();
    state = 0;
    extras_begin(w, in);
}

// Runs one frame. The states are: 0 first frame, 1 choosing, 2 and 3 the movie notice and its
// answer, 4 its closing, 5 handing the choice on, 6 waiting for the wipe. The friend windows have
// a state of their own and are stepped after the switch.
bool ModeSelectMain::update(ModeSelectWork* w) {
    for (AetSlot& s : objects)
        if (s.obj && (s.flags & AET_SLOT_DRAW)) aet_obj_update(s.obj);
    // The end of play: this page has its own end button; the credit overlay asks.
    if (!w->confirmed && !w->wipe_request && !wipe_is_active() && touched(this, 10) && !inside_info())
        gsqt_request_from_select();
    panel_update(w);
    timers_update(w);
    switch (state) {
    case 0:
        state = 1;
        break;
    case 1: {
        // Touches count only while nothing else holds the screen: no pause, no confirmed choice,
        // no popup.
        if (w->paused || w->confirmed || popup_is_busy()) break;
        for (int e = 0; e < 8; ++e) {
            if (!touched(this, e) || inside_info()) continue;
            // A refused entry does not end the search, so another entry touched in the same frame
            // can still be taken.
            if (!rules.usable(e)) {
                scr_se(kCueRefused);
                continue;
            }
            // The movie is not confirmed yet: the notice has to be answered first, and refusing it
            // leads back to state 1.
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
            if (t == 0 && !panel.available) {
                scr_se(kCueRefused);
                continue;
            }
            // Gets the old and the new tab, so it runs before the member changes; show_tab reads
            // the member and therefore runs after.
            tabs_play(tab, t);
            tab = t;
            scr_se(kCueTab);
            show_tab();
        }
        if (w->confirmed) {
            if (w->choice == 1 || w->choice == 2) {
                w->timer_hold = 1;
                int window = -1;
                // Bits 0x80, 0x100 and 0x200 stand for windows 0, 1 and 2, and the search goes
                // from the highest down: 0x180 gives window 1.
                for (int k = 2; k >= 0 && window < 0; --k)
                    if (w->rush_state & (0x80u << k)) window = k;
                if (window >= 0 && ms_rush_player_qualifies(w->rush_event, window)) {
                    // The rush event rides along with the national battle (committed with
                    // the event code when the national battle starts).
                    game_flow().pending_event_code = w->rush_event;
                    game_flow().pending_event_value = window;
                }
            }
            if (w->choice == 5) w->timer_hold = 1;
            if (free_info_window().open) free_info_window().close_request = 1;
            // Reached by a touch on this frame or by none at all: the test above looks only at the
            // confirmed flag.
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
        // If the notice could not be opened, the answer is no, so the screen returns to the choice
        // instead of waiting for a popup that does not exist.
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
            // A timeout does not leave this state by itself. It only sets the cursor, and the
            // state changes once a result comes in.
            popup_set_cursor(&w->popup, 4);
        }
        break;
    }
    case 4:
        // The notice is released and the volume restored only after it has fully closed. The
        // confirmed flag then tells a yes from a no.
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
        // Entries 0, 4 and 6 open another screen, entry 3 is decided at once, and entries 1, 2, 5
        // and 7 first wait for the operator to have closed.
        switch (w->choice) {
        case 0: w->pending_screen = 3; break;
        case 4: w->pending_screen = 1; break;
        case 6: w->pending_screen = 2; break;
        case 3: w->decided = 1; break;
        default:
            // The state stays at 5, so the test repeats each frame; the frame itself was already
            // updated before the switch.
            if (!ms_frame_operator_closed(frame)) return false;
            w->decided = 1;
            break;
        }
        // State 6 has no case above, so the wipe is requested just once.
        w->wipe_request = 1;
        state = 6;
        break;
    default:
        break;
    }
    // The friend windows.
    MsFriendWindowIn fin;
    fin.selecting = state == 1;
    fin.inside_info = inside_info();
    fin.tab = tab;
    // Slots are read only with no window open, and the lowest touched one wins.
    if (panel.window_state == 0)
        for (int k = 0; k < 4 && fin.touched_slot < 0; ++k)
            if (friend_touched(this, k)) fin.touched_slot = k;
    if (panel.window_state == 1) {
        fin.yes = friend_touched(this, 4);
        fin.no = friend_touched(this, 5);
        fin.ok = friend_touched(this, 6);
    }
    // The buttons this kind of window does not have are empty slots and count as done.
    fin.buttons_done = finished_or_absent(window_objects[2]) && finished_or_absent(window_objects[3]) &&
                       finished_or_absent(window_objects[4]);
    fin.window_closed = finished_or_absent(window_objects[1]);
    // Kept because the animations below start on a change of state: comparing it with the state
    // after the step makes each of them start once and not every frame.
    const int before = panel.window_state;
    const MsFriendWindowOut fo = ms_friend_window_step(panel, fin, [](uint32_t k) { return pdata_friend_can_add(k); });
    if (fo.cue) scr_se(fo.cue);
    if (fo.open) window_objects_open();
    // A button was pressed: the buttons run their press animation to "point", and the window
    // closes only when that is over.
    if (before == 1 && panel.window_state == 2)
        for (int b = 2; b < 5; ++b)
            if (window_objects[b].obj) aet_obj_set_segment(&window_objects[b].obj, "loop_end", "point");
    if (fo.remove) {
        pdata_friend_remove(fo.key);
        // The list is rebuilt at once, without the intro, so the removed friend's plate and avatar
        // disappear.
        build_friends(false);
    }
    if (fo.close) window_objects_close();
    if (before == 3 && panel.window_state == 0)
        for (AetSlot& s : window_objects) stop_slot(s);
    // The other slots darken while a window is open and brighten when it closes.
    for (int k = 0; k < 4; ++k) {
        AetSlot& d = friend_objects[k][4];
        // The draw flag keeps the overlay from being started again on every frame of an open
        // window.
        if (panel.window_state == 1 && k != panel.chosen && !(d.flags & AET_SLOT_DRAW)) {
            char name[32];
            std::snprintf(name, sizeof name, "t_friend_btn_%d", k + 1);
            float pos[3] = {};
            const bool placed = region_centre(kMainLayout, name, pos);
            // Priority 7.5 puts the shade over the plates at 7 and under the window at 8.
            play_at(d, kMainLayout, "friend_black", placed ? pos : nullptr, true, 7.5f);
        } else if (panel.window_state == 3 && before != 3 && d.obj) {
            aet_obj_set_segment(&d.obj, "loop_end", nullptr);
        } else if (panel.window_state == 0 && d.obj && finished_or_absent(d)) {
            // Released only after the fade-out has finished; then the next window can start a new
            // one.
            stop_slot(d);
        }
    }
    for (auto& f : friend_objects)
        for (AetSlot& s : f)
            if (s.obj && (s.flags & AET_SLOT_DRAW)) aet_obj_update(s.obj);
    for (AetSlot& s : window_objects)
        if (s.obj && (s.flags & AET_SLOT_DRAW)) aet_obj_update(s.obj);
    info_window_update();
    return false;
}

void ModeSelectMain::end(ModeSelectWork* w) {
    aet_obj_free_array(objects, 72);
    aet_obj_free_array(effect_markers, 12);
    for (int k = 0; k < 5; ++k) avatar_drop(k);
    for (auto& f : friend_objects) aet_obj_free_array(f, 5);
    aet_obj_free_array(window_objects, 5);
    CustomData c;
    // Reads the block, changes one bit and writes it back, so the other settings survive: 0x05
    // becomes 0x45 for the equipment tab. If the read fails, nothing is written.
    if (pdata_get_custom(c)) {
        // The display-flags word of the customise block keeps the tab (bit 0x40: equipment).
        constexpr size_t kDisplayFlags = 0;
        if (tab == 1)
            c.b[kDisplayFlags] |= 0x40;
        else
            c.b[kDisplayFlags] &= uint8_t(~0x40);
        pdata_set_custom(c);
    }
    // Only the owner destroys regions. Clearing the table afterwards makes regions_of give null,
    // so no later call reaches a destroyed one.
    if (MainRegions* r = regions_of(this)) {
        for (TouchRegion*& t : r->entry) touch_region_destroy(&t);
        for (TouchRegion*& t : r->tab) touch_region_destroy(&t);
        touch_region_destroy(&r->end);
        touch_region_destroy(&r->op);
        for (TouchRegion*& t : r->friends) touch_region_destroy(&t);
        for (TouchRegion*& t : r->buttons) touch_region_destroy(&t);
        g_regions = RegionTable{};
    }
    scr_touch_menu_input(false);
    adx_stop_voices();
    info_window_release();
    // The movie started in begin() is stopped here only on the way to screen 2, the one entry 6
    // leads to.
    if (w->pending_screen == 2) scr_movie_stop();
}

void ModeSelectMain::draw(ModeSelectWork*) {
    for (auto& f : friend_objects) aet_obj_draw_array(f, 5);
    aet_obj_draw_array(window_objects, 5);
    aet_obj_draw_array(objects, 72);
    aet_obj_draw_array(effect_markers, 12);
    // A lock over every locked entry (the second battle's only when one is scheduled).
    static const float kLockScale[8] = {0.35f, 0.5f, 0.5f, 0.35f, 0.5f, 0.35f, 0.5f, 0.0f};
    if (const MainRegions* r = regions_of(this))
        for (int e = 0; e < 8; ++e) {
            float c[3] = {};
            // The cheap tests come first and the centre is asked for last, so a missing region is
            // never used. Entry 7 has scale 0 and therefore never gets a lock.
            if (!rules.locked[e] || kLockScale[e] <= 0.0f || !r->entry[e] || !touch_region_center(r->entry[e], c)) continue;
            SprDraw d;
            spr_draw_init(&d);
            d.sprite_id = kLockSprite;
            d.pos[0] = c[0];
            d.pos[1] = c[1];
            d.scale[0] = d.scale[1] = kLockScale[e];
            // The position is the centre of the region, so the sprite has to be aligned by its own
            // centre too.
            d.flags |= SPR_ALIGN_CC;
            d.priority = 7.0f;
            spr_draw(&d);
        }
    info_window_draw();
}
