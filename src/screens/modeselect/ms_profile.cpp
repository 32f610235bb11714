// The profile panel's records, alternation, friend list and windows, and equipment tab.
#include "screens/modeselect/ms_profile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "card/pdata.h"
#include "customize/custom_data.h"

namespace {

// Holds the logic of the profile panel without drawing anything. The two fill functions turn the
// player's own data or a friend's entry into a record whose flags say which lines it has;
// ms_profile_tick steps each record through those lines, and ms_profile_lines turns the current
// step into labels and numbers. ms_panel_begin resets the panel, ms_friend_build fills records 0
// to 3, and ms_friend_window_step runs the friend window as a small state machine whose results
// the caller must carry out. The equipment view is built separately from the custom data.
constexpr int32_t kCueOpen = 0x100BE, kCueRefused = 0x100BF;

// Bounded copy of a text that may lack its terminator.
template <size_t N>
void copy_text(char (&out)[N], const char* in, size_t in_cap) {
    // The copy stops at a zero byte, at the end of the source or one short of the target, so the
    // result is always terminated. With an 8-byte target, at most 7 bytes are taken.
    size_t n = 0;
    while (n < in_cap && n + 1 < N && in[n]) ++n;
    std::memcpy(out, in, n);
    out[n] = 0;
}

// Id 0 means that no event is running. It is turned away first, or it would match unused event
// entries whose id is 0.
const MsFriendEvent* find_event(const MsFriendEntry& e, uint16_t id) {
    if (!id) return nullptr;
    for (const MsFriendEvent& ev : e.events)
        if (ev.id == id) return &ev;
    return nullptr;
}

}  // namespace

// Selects the first line available in each group, or -1 for an empty group. It reads only the
// flags, so it has to run after the last flag is set, as both fill functions do.
void ms_profile_set_modes(MsProfileRecord& r) {
    using namespace msprof;
    r.team_mode = (r.flags & TEAM) ? 0 : (r.flags & TITLE) ? 1 : -1;
    r.cp_mode = (r.flags & CP) ? 0 : (r.flags & LEVEL) ? 1 : -1;
    r.third_mode = (r.flags & EVENT) ? 0 : (r.flags & UNION) ? 1 : (r.flags & RUSH) ? 2 : -1;
}

// Moves each group to its next available line and reports whether anything changed. A group with a
// single line stays put, so a record with nothing to alternate returns false and needs no new
// binding.
bool ms_profile_advance(MsProfileRecord& r) {
    using namespace msprof;
    const int team = r.team_mode, cp = r.cp_mode, third = r.third_mode;
    if (r.team_mode == 0 && (r.flags & TITLE))
        r.team_mode = 1;
    else if (r.team_mode == 1 && (r.flags & TEAM))
        r.team_mode = 0;
    // Going back from level to CP needs no flag test, because both fill functions set LEVEL only
    // on records that already have CP.
    if (r.cp_mode == 0 && (r.flags & LEVEL))
        r.cp_mode = 1;
    else if (r.cp_mode == 1)
        r.cp_mode = 0;
    // The cycle is event, union, rush and back to event, skipping what is missing. With only EVENT
    // and RUSH set, the mode goes 0, 2, 0.
    switch (r.third_mode) {
    case 0:
        if (r.flags & UNION)
            r.third_mode = 1;
        else if (r.flags & RUSH)
            r.third_mode = 2;
        break;
    case 1:
        if (r.flags & RUSH)
            r.third_mode = 2;
        else if (r.flags & EVENT)
            r.third_mode = 0;
        break;
    case 2:
        if (r.flags & EVENT)
            r.third_mode = 0;
        else if (r.flags & UNION)
            r.third_mode = 1;
        break;
    default: break;
    }
    return team != r.team_mode || cp != r.cp_mode || third != r.third_mode;
}

// The comparison is strict, so the lowest type wins a tie: {10, 30, 30, 5} gives 1, and four equal
// values give 0.
int ms_profile_loadout_type(const uint8_t first[4]) {
    int best = 0;
    for (int t = 1; t < 4; ++t)
        if (first[t] > first[best]) best = t;
    return best;
}

MsProfileRecord ms_profile_fill_own(const MsOwnProfileSource& s) {
    using namespace msprof;
    MsProfileRecord r;
    r.loadout_type = ms_profile_loadout_type(s.type_first);
    r.cls = std::clamp(s.cls, 0, 45);
    r.cp = s.cp;
    r.level = s.level;
    r.condition = s.condition;
    r.union_level = s.union_level;
    r.scramble_rank = s.scramble_rank;
    std::copy(s.ribbons, s.ribbons + 3, r.ribbons);
    r.flags = CP;
    if (s.level != 0) r.flags |= LEVEL;
    copy_text(r.name, s.name, sizeof s.name);
    if (s.team_text[0]) {
        r.flags |= TEAM;
        copy_text(r.team_line, s.team_text, sizeof s.team_text);
        r.team_colour = s.team_colour;
    }
    if (s.title_text[0]) {
        r.flags |= TITLE;
        copy_text(r.title_line, s.title_text, sizeof s.title_text);
    }
    // The states -1 (none) and 0 (announced) give no line. From there on the line is shown even if
    // no player record was found; event_set then stays at its default and no points are added.
    if (s.regular_state != -1 && s.regular_state != 0) {
        r.flags |= EVENT;
        if (s.regular_category == 3) r.flags |= SCRAMBLE;
        if (s.regular_found) {
            r.event_set = true;
            for (uint16_t p : s.regular_points) r.event_score += p;
        }
    }
    if (s.coop_state != -1 && s.coop_state != 0) {
        r.flags |= UNION;
        if (s.coop_flags[0] && s.coop_flags[1] && !s.coop_flags[2]) {
            r.union_set = true;
            r.union_exp = s.coop_exp;
        }
    }
    if (s.rush_state != -1 && s.rush_state != 0) {
        r.flags |= RUSH;
        // An entry from another day does not count, though the rush line itself still shows. Later
        // windows overwrite earlier ones: with flags {1, 0, 1}, the score and suffix are those of
        // window 2.
        if (s.rush_found && s.rush_entry_day == s.rush_event_day) {
            r.rush_set = true;
            r.rush_day = s.rush_entry_day;
            for (int k = 0; k < 3; ++k)
                if (s.rush_window_flags[k]) {
                    r.rush_score = s.rush_window_scores[k];
                    r.rush_suffix = uint8_t(k);
                }
        }
    }
    ms_profile_set_modes(r);
    return r;
}

MsProfileRecord ms_profile_fill_friend(const MsFriendEntry& e, const MsEventIds& ids, const MsNicknameFn& nickname) {
    using namespace msprof;
    MsProfileRecord r;
    copy_text(r.name, e.name, sizeof e.name);
    // A friend on another card gets only the name. No flags are set, so all three modes become -1
    // and no alternating line appears.
    if (!e.other_card) {
        r.cls = std::clamp(e.cls, 0, 45);
        r.level = e.level;
        if (e.title[0]) {
            copy_text(r.title_line, e.title, sizeof e.title);
            r.flags |= TITLE;
        }
        char team[114] = {};
        uint32_t colour = 0;
        // The team line needs a lookup function, a nickname with at least one non-zero part, a
        // successful lookup and a non-empty text. If one is lacking, TEAM stays clear and the
        // title, if there is one, is shown alone.
        if (nickname && (e.nickname[0] || e.nickname[1]) && nickname(e.nickname, team, int(sizeof team), &colour) &&
            team[0]) {
            copy_text(r.team_line, team, sizeof team);
            r.team_colour = colour;
            r.flags |= TEAM;
        }
        // Without details there is no CP flag, so the CP and event groups stay empty instead of
        // showing zeros as if they were real values.
        if (e.details) {
            r.cp = e.cp;
            r.union_level = e.union_level;
            r.scramble_rank = e.scramble_rank;
            r.condition = e.condition;
            r.loadout_type = std::clamp(e.loadout_type, 0, 3);
            r.flags |= CP;
            if (e.level > 0) r.flags |= LEVEL;
            // Unlike the own profile, a friend gets an event line only when the entry holds a
            // result for that very event.
            if (const MsFriendEvent* ev = find_event(e, ids.regular)) {
                r.flags |= EVENT | (ids.regular_scramble ? SCRAMBLE : 0);
                r.event_set = true;
                r.event_score = ev->value;
            }
            if (const MsFriendEvent* ev = find_event(e, ids.coop)) {
                r.flags |= UNION;
                r.union_set = true;
                r.union_exp = ev->value;
            }
            if (const MsFriendEvent* ev = find_event(e, ids.rush)) {
                r.flags |= RUSH;
                r.rush_set = true;
                r.rush_score = ev->value;
                r.rush_day = ev->day;
                r.rush_suffix = std::min<uint8_t>(ev->suffix, 2);
            }
        }
    }
    ms_profile_set_modes(r);
    return r;
}

// Groups in mode -1 keep the defaults of MsProfileLines. `own` only selects the longer label
// texts; the values are the same either way.
MsProfileLines ms_profile_lines(const MsProfileRecord& r, bool own) {
    MsProfileLines l;
    if (r.cp_mode == 0) {
        l.cp_label = "CP：";
        l.cp_number = true;
        l.cp_value = r.cp;
    } else if (r.cp_mode == 1) {
        l.cp_label = "Lv：";
        l.cp_number = true;
        l.cp_value = r.level;
    }
    switch (r.third_mode) {
    case 0:
        if (r.flags & msprof::SCRAMBLE) {
            l.ul_label = own ? "スクランブルランク：" : "SR：";
            l.rank_icon = true;
        }
        l.rp_label = own ? "イベントスコア：" : "Eスコア：";
        l.rp_number = true;
        l.rp_value = r.event_score;
        break;
    case 1:
        l.ul_label = own ? "ユニオンレベル：" : "ユニオンLv：";
        l.ul_number = true;
        // The stored union level counts from 0, so a stored 0 is shown as 1.
        l.ul_value = r.union_level + 1;
        l.rp_label = own ? "ユニオンEXP：" : "EXP：";
        l.rp_number = true;
        l.rp_value = r.union_exp;
        break;
    case 2:
        l.ul_label = own ? "ラッシュチャレンジ：" : "RC：";
        l.ul_number = true;
        l.ul_value = r.rush_day;
        l.rp_label = own ? "ラッシュスコア：" : "Rスコア：";
        l.rp_number = true;
        l.rp_value = r.rush_score;
        break;
    default: break;
    }
    return l;
}

// Another card takes precedence over missing details: 2 is another card, 1 is details still
// missing and 0 is a complete entry.
int ms_friend_binding(const MsFriendEntry& e) { return e.other_card ? 2 : !e.details ? 1 : 0; }

bool ms_friend_requests_pending(const int32_t status[2]) {
    for (int i = 0; i < 2; ++i)
        if (status[i] == 1 || status[i] == 2) return true;
    return false;
}

int ms_panel_begin(MsFriendPanel& p, int32_t panel_word, const int32_t request_status[2], uint16_t display_flags) {
    p.available = panel_word != 0;
    p.loading = ms_friend_requests_pending(request_status);
    p.window_state = 0;
    p.chosen = -1;
    p.rotation = 180;
    // Without a panel word the result is 1 whatever the display flags say; otherwise bit 0x40
    // decides between 1 and 0. The friend window only opens on tab 0 with the panel available.
    return p.available ? ((display_flags & 0x40) ? 1 : 0) : 1;
}

int ms_friend_build(MsFriendPanel& p, const MsFriendEntry* entries, int n, const MsEventIds& ids,
                    const MsNicknameFn& nickname) {
    n = std::clamp(n, 0, 4);
    p.count = 0;
    // All four slots are rewritten, so friends from an earlier list do not linger; record 4, the
    // player's own, is left alone. An entry without a key leaves a hole: keys {5, 0, 9} fill slots
    // 0 and 2 and return 2, so the count must not be used as the last index.
    for (int k = 0; k < 4; ++k) {
        MsFriendSlot& s = p.slots[k];
        s = MsFriendSlot{};
        if (!entries || k >= n || !entries[k].key) {
            p.records[k] = MsProfileRecord{};
            continue;
        }
        const MsFriendEntry& e = entries[k];
        s.key = e.key;
        s.comrade = e.comrade;
        s.other_card = e.other_card;
        s.details_missing = e.details == 0;
        s.info_icon = e.info_icon;
        p.records[k] = ms_profile_fill_friend(e, ids, nickname);
        ++p.count;
    }
    return p.count;
}

// Returns a bit mask of the records whose lines changed, with bit 4 for the own profile. If
// records 0 and 4 change, the result is 17. It is 0 on the 179 calls between two steps.
int ms_profile_tick(MsFriendPanel& p) {
    if (--p.rotation > 0) return 0;
    p.rotation = 180;
    int changed = 0;
    for (int k = 0; k < 5; ++k)
        if (ms_profile_advance(p.records[k])) changed |= 1 << k;
    return changed;
}

// The states are 0 closed, 1 open and waiting, 2 buttons finishing and 3 window closing. Losing
// `selecting` holds states 0 and 1, while 2 and 3 still run to their end. The step only reports
// cues, opening, closing and the key to remove.
MsFriendWindowOut ms_friend_window_step(MsFriendPanel& p, const MsFriendWindowIn& in,
                                        const std::function<bool(uint32_t)>& can_add) {
    MsFriendWindowOut out;
    switch (p.window_state) {
    case 0: {
        if (!in.selecting || in.inside_info || in.tab != 0 || !p.available) break;
        if (in.touched_slot < 0 || in.touched_slot > 3) break;
        const MsFriendSlot& s = p.slots[in.touched_slot];
        // An empty slot has no key to ask about: it is refused like a friend that cannot
        // be taken off.
        if (s.key && s.comrade) {
            p.window_kind = 1;
        } else if (s.key && can_add && can_add(s.key)) {
            p.window_kind = 0;
        } else {
            out.cue = kCueRefused;
            break;
        }
        p.chosen = in.touched_slot;
        out.cue = kCueOpen;
        out.open = true;
        p.window_state = 1;
        break;
    }
    case 1:
        if (!in.selecting) break;
        // Leaving the friend tab cancels the window: it skips the wait for the buttons, plays no
        // cue and drops the chosen slot.
        if (in.tab != 0) {
            p.chosen = -1;
            out.close = true;
            p.window_state = 3;
            break;
        }
        if (p.window_kind == 0 && in.yes) {
            out.cue = kCueOpen;
            p.window_state = 2;
        } else if ((p.window_kind == 0 && in.no) || (p.window_kind == 1 && in.ok)) {
            // Clearing the chosen slot is what tells a refusal from a yes. Both pass through state
            // 2, but only a yes arrives there with a slot still chosen.
            p.chosen = -1;
            out.cue = kCueOpen;
            p.window_state = 2;
        }
        break;
    case 2:
        if (!in.buttons_done) break;
        if (p.chosen >= 0) {
            out.key = p.slots[std::clamp(p.chosen, 0, 3)].key;
            // The slot may have been emptied by a rebuilt friend list while the window was open.
            // Its key is then 0 and no removal is requested.
            out.remove = out.key != 0;
        }
        out.close = true;
        p.window_state = 3;
        break;
    case 3:
        if (in.window_closed) p.window_state = 0;
        break;
    default: p.window_state = 0; break;
    }
    return out;
}

MsEquipmentView ms_equipment_view(const CustomData& cd, bool has_requested,
                                  const std::function<bool(uint32_t id)>& owned_fn) {
    MsEquipmentView v;
    const uint8_t* info = cd_info(cd);
    // A supplied owned_fn replaces the lookup in the custom data completely; `info` is used only
    // without one.
    auto owned = [&](uint32_t id) { return owned_fn ? owned_fn(id) : cstm_item_is_owned(id, info); };
    for (int t = 0; t < 4; ++t) {
        v.unlocked[t] = owned(uint32_t(1 + t));
        for (int s = 0; s < 4; ++s) {
            v.weapons[t][s] = cd_arms(cd, t, s);
            // Ids 1 to 4 are the loadout types and 5 to 20 their weapon categories, four to a
            // type: type 2, slot 3 gives 5 + 8 + 3 = 16.
            v.category_owned[t][s] = owned(uint32_t(5 + 4 * t + s));
        }
        v.parts[t] = cd_part(cd, t);
    }
    v.has_requested = has_requested;
    v.requested = has_requested ? cd_u16(cd, cdoff::REQ_ARMS) : 0;
    return v;
}
