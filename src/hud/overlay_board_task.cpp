// The information board's task side: schedule comparison, row texts, the event cycle,
// mode bits, fade and the six layout slots (bank 8), run from the information overlay.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/gameflow.h"
#include "core/genparam.h"
#include "hud/hud_imports.h"
#include "hud/overlay_board.h"
#include "hud/overlay_env.h"
#include "input/input.h"
#include "score/event_sched.h"
#include "score/score_tables.h"
#include "stage/scene.h"
#include "ui2d/aet.h"
#include "ui2d/aet_obj.h"
#include "render/spr.h"
#include "render/spr_download.h"
#include "render/spr_queue.h"

namespace {

constexpr int kSpriteBank = 10;
constexpr float kPriority = 20.0f;
const char* const kNodeNames[BN_COUNT] = {
    "map_now_DM",        "map_now2_DM",       "map_next_DM",       "map_next2_DM",      "map_date_DM",
    "class_now_DM",      "class_now2_DM",     "class_next_DM",     "class_next2_DM",    "eve_txt01_DM",
    "eve_txt02_DM",      "eve_txt01_rank_DM", "eve_txt02_rank_DM", "eve_txt03_rank_DM", "eve_txt04_rank_DM",
    "change_DM",         "event_title_DM",    "free_bottom_DM",    "free_center_DM",    "free_top_DM"};
// Indexed by tm_wday, where 0 is Sunday.
const char* const kWeekdays[7] = {"日", "月", "火", "水", "木", "金", "土"};

// What the schedule says, compared as a whole with what the board holds.
struct Schedule {
    int boundary = 0;
    BoardRow rows[2] = {};  // current lower, upper
    bool has_next = false;
    BoardNextSchedule next = {};
    BoardRow next_rows[2] = {};
};

// Stage ids compare by position, so the same four ids in another order count as a change.
bool same_slot(const BoardSlot& a, const BoardSlot& b) {
    return std::memcmp(a.stages, b.stages, 4) == 0 && a.several == b.several && a.flag_s == b.flag_s &&
           a.flag_c == b.flag_c;
}
// The rotation state (shown, position) is left out on purpose: it moves on in the held copy, while
// a freshly built row starts at position -1. Comparing it would make the schedule look changed and
// restart the rotation. Slot B counts only when the row has an alternative.
bool same_row(const BoardRow& a, const BoardRow& b) {
    return same_slot(a.slot[0], b.slot[0]) && (!a.has_alt || same_slot(a.slot[1], b.slot[1])) &&
           a.has_alt == b.has_alt && a.alternate == b.alternate;
}
bool same(const Schedule& a, const Schedule& b) {
    if (a.boundary != b.boundary || a.has_next != b.has_next) return false;
    for (int i = 0; i < 2; ++i)
        if (!same_row(a.rows[i], b.rows[i])) return false;
    if (!a.has_next) return true;
    // upper_alt and the raw entries need no check of their own, because next_rows is derived from
    // them and is compared below.
    if (a.next.change_time != b.next.change_time || a.next.boundary != b.next.boundary) return false;
    for (int i = 0; i < 2; ++i)
        if (!same_row(a.next_rows[i], b.next_rows[i])) return false;
    return true;
}

struct Slot {
    AetObj* obj = nullptr;
    // Only the pointer is kept, so names must outlive the slot; string literals do. Null means the
    // slot shows nothing and info_board_draw skips it.
    const char* comp = nullptr;
    int state = 0;  // slot 4's machine
    int shown = -1; // the value it last showed
};

struct Board {
    bool open = false;
    Schedule held;
    bool built = false;
    std::string text[BN_COUNT];
    int sprite[BN_COUNT];
    int row_countdown = 0;
    // Events.
    int event_count = 0, event_index = -1, event_countdown = 0;
    uint16_t event_id = 0;
    int event_state = -1;
    bool found = false;
    EventRecord event = {};
    // True only during the update in which event_texts ran; slots_update reads it later in that
    // same update.
    bool texts_rebuilt = false;
    int icon = -1;
    uint32_t mode_bits = 0;
    BoardFade fade;
    Slot slot[6];
    int ad_class = 0;
    uint32_t ad_sprites[3] = {};
    bool banks = false;
};
Board g;

std::string span(const char* text, uint32_t colour) {
    // The literal is split after \x1b because a hex escape takes in every hex digit that follows
    // it, and "c" is one. A colour of 0xFFFFE400 is written as "#0xffffe400".
    std::string s = "\x1b" "c#0x";
    char b[16];
    std::snprintf(b, sizeof b, "%08x", unsigned(colour));
    return s + b + "\x1b?-1\x1d" + text + "\x1b?0\x1d";
}

BoardClass class_at(int pos) {
    // A position outside the table gives a null name and colour -1, so callers have to cope with a
    // missing name, as event_texts does with "-".
    if (pos < 0 || pos >= kClassCount) return {nullptr, -1};
    return {class_row(pos).name, class_group(pos)};
}

// A battlefield slot from the stage set (rule template) a class position plays, primary or
// alternative.
void stage_slot(int pos, bool alternative, BoardSlot& out) {
    constexpr size_t kFlags = 0, kStages = 4, kSeveral = 30;
    const int8_t set = int8_t(gen_param_get(nullptr)[(alternative ? GP_RANK_RULE2_OFS : GP_RANK_RULE_OFS) + size_t(pos)]);
    // The parameter byte is read as signed, and anything outside 0..15 falls back to set 0, which
    // keeps the rule lookup in range.
    const int index = set < 0 || set > 15 ? 0 : set;
    const uint8_t* r = gen_param_rule(index);
    std::memcpy(out.stages, r + kStages, 4);
    out.several = int8_t(r[kSeveral]) > 0;
    out.flag_s = (r[kFlags] >> 6) & 1;
    out.flag_c = stage_set_any_enabled(index);
}

// The title-server session's next schedule, checked field by field.
bool next_schedule(BoardNextSchedule& out) {
    uint8_t raw[BOARD_NEXT_SCHEDULE_SIZE] = {};
    out = BoardNextSchedule{};
    // The parser runs only after the import reports success. In either failure the caller gets
    // false and a cleared schedule.
    return hud_imports().next_schedule(raw, sizeof raw) && info_board_parse_next(raw, sizeof raw, out);
}

std::string stage_name(int id) {
    const ScnRow& row = scn_row(id);
    if (row.subtitle.empty()) return row.name;
    return row.name + " " + row.subtitle;
}

bool event_record(uint16_t id, EventRecord& out) {
    uint8_t raw[GP_EVENT_SIZE];
    // Id 0 is refused before the lookup, and the buffer is parsed only once the lookup has filled
    // it. The parsed id must also equal the requested one, or the record counts as not found.
    return id != 0 && gen_param_find_event(raw, id) >= 0 && event_record_parse(raw, sizeof raw, out) && out.id == id;
}

// The record's name, zero-ended within its field.
std::string event_title(uint16_t id) {
    uint8_t raw[GP_EVENT_SIZE];
    if (id == 0 || gen_param_find_event(raw, id) < 0) return "";
    const char* name = reinterpret_cast<const char*>(raw + GP_EVENT_NAME_OFS);
    // strnlen stops at the field's end, so a name that fills the whole field without a terminator
    // is still read within bounds.
    return std::string(name, strnlen(name, GP_EVENT_NAME_LEN));
}

// The downloaded advertising pictures as the sprite loader placed them (bottom, centre,
// top) and their size class by total height.
int ad_pictures(int32_t sprites[3]) {
    const int32_t* shown = spr_advert_shown();
    int heights[3] = {}, n = 0;
    for (int i = 0; i < 3; ++i) {
        sprites[i] = shown[i];
        // Heights are packed to the front for the size class, while sprites[] keeps its positions
        // with -1 for a gap. Pictures at 0 and 2 give n = 2 but leave sprites[1] at -1.
        if (shown[i] != -1) heights[n++] = spr_get_height(uint32_t(shown[i]));
    }
    return info_board_ad_class(heights, n);
}

void fill_row(BoardRow& r, int pos) {
    pos = std::clamp(pos, 0, 45);
    r = BoardRow{};
    // Filling with 0xFF makes each stage id 255, which is above the 237 limit and so empty. The
    // flags must then go back to 0. Slot B stays in this state when the row has no alternative.
    std::memset(r.slot, 0xFF, sizeof r.slot);
    r.slot[0].several = r.slot[1].several = r.slot[0].flag_s = r.slot[1].flag_s = 0;
    r.slot[0].flag_c = r.slot[1].flag_c = 0;
    // Any nonzero phase loads the alternative set into slot B, but only phase 2 makes the row
    // switch between the two.
    const int phase = opening_hours_phase(pos);
    r.has_alt = phase != 0;
    r.alternate = phase == 2;
    stage_slot(pos, false, r.slot[0]);
    if (r.has_alt) stage_slot(pos, true, r.slot[1]);
    r.position = -1;
}

// Unlike fill_row, this has no phase to consult: the row has an alternative, and switches to it,
// exactly when the two entries' stage ids differ. Ids {5, 6, 255, 255} have two below 237, so
// several becomes 1.
void next_row(BoardRow& r, const BoardStageEntry& a, const BoardStageEntry& b) {
    r = BoardRow{};
    auto slot = [](BoardSlot& s, const BoardStageEntry& e) {
        std::memcpy(s.stages, e.stages, 4);
        int used = 0;
        for (uint8_t id : e.stages) used += id < 237;
        s.several = used > 1;
        s.flag_s = (e.flags >> 6) & 1;
        s.flag_c = e.c & 1;
    };
    slot(r.slot[0], a);
    slot(r.slot[1], b);
    r.has_alt = r.alternate = std::memcmp(a.stages, b.stages, 4) != 0;
    r.position = -1;
}

std::string local_date(int64_t utc, const char* fmt_kind) {
    // Nine hours are added before gmtime_r, so the result is Japan time whatever time zone the
    // machine uses. For utc = 54000 (15:00 on 1 January 1970) the sum is 86400, which prints as
    // 01/02 with 金.
    const time_t t = time_t(utc + 9 * 3600);
    struct tm tm {};
    gmtime_r(&t, &tm);
    char b[96];
    const char* wd = kWeekdays[tm.tm_wday >= 0 && tm.tm_wday < 7 ? tm.tm_wday : 0];
    if (fmt_kind[0] == 'd')
        std::snprintf(b, sizeof b, "※%02d/%02d(%s)より戦場移行", tm.tm_mon + 1, tm.tm_mday, wd);
    else
        std::snprintf(b, sizeof b, "%4d年%02d月%02d日(%s曜日)", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, wd);
    return b;
}

std::string class_line(int upper) {
    const BoardClass c = class_at(upper);
    return info_board_class_text(c, nullptr);
}
// The lower band, from class 1 to the one just below the boundary. With upper = 10 this names
// classes 1 to 9, while class_line(10) names class 10 and above.
std::string class_range(int upper) {
    const BoardClass last = class_at(upper - 1);
    return info_board_class_text(class_at(1), &last);
}

// 1. The schedule comparison and rebuild.
void schedule_update() {
    Schedule s;
    s.boundary = stage_set_boundary();
    // 0 stands for "no split" from here on. A boundary below 2 would leave class_range without a
    // band starting at class 1.
    if (s.boundary < 2 || s.boundary > 45) s.boundary = 0;
    const int b = s.boundary;
    // Each band is represented by the position at its edge: a boundary of 10 reads position 9 for
    // the lower row and 10 for the upper. Without a boundary both rows read position 1.
    fill_row(s.rows[0], b > 0 ? b - 1 : 1);
    fill_row(s.rows[1], b > 0 ? b : 1);
    s.has_next = next_schedule(s.next);
    if (s.has_next) {
        const int n = s.next.boundary;
        next_row(s.next_rows[0], s.next.entry[0], s.next.entry[2]);
        // Without a boundary the upper row takes the lower primary entry, because rows_update then
        // shows the upper row alone. Its alternative is entry 2 unless upper_alt selects entry 3.
        next_row(s.next_rows[1], s.next.entry[n != 0 ? 1 : 0], s.next.entry[s.next.upper_alt != 0 ? 3 : 2]);
    }
    // This runs on every update, so an unchanged schedule must leave g.held alone; replacing it
    // would reset the stage rotation.
    if (g.built && same(s, g.held)) return;
    g.held = s;
    g.built = true;
    g.text[BN_CLASS_NOW] = b > 0 ? class_line(b) : "";
    g.text[BN_CLASS_NOW2] = b > 0 ? class_range(b) : "";
    // Without a next schedule these texts keep their old values, but slots_update stops slot 1,
    // the only slot whose nodes show them.
    if (s.has_next) {
        const int n = s.next.boundary;
        g.text[BN_MAP_DATE] = local_date(s.next.change_time, "d");
        g.text[BN_CLASS_NEXT] = n > 0 ? class_line(n) : "";
        g.text[BN_CLASS_NEXT2] = n > 0 ? class_range(n) : "";
    }
    // Makes rows_update rewrite the row texts in this same update, which in turn lets slots_update
    // pick the matching compositions.
    g.row_countdown = 0;
}

void row_text(BoardRow& r, bool boundary, std::string& out) {
    // The pick comes before r.shown is read, so the letter A or B belongs to the stage just
    // chosen. An id of 237 or more, including the "keep" value 255, leaves the old text in place.
    const int id = info_board_next_stage(r);
    if (id >= 237) return;
    std::string t = boundary ? span("：", 0xFFFFFFFF) : "";
    if (r.has_alt) {
        char m[160];
        std::snprintf(m, sizeof m, "【全国%s】", span(r.shown ? "B" : "A", 0xFFFFE400).c_str());
        t += m;
    }
    t += stage_name(id);
    out = t;
}

// 2. The row texts, every three seconds.
bool rows_update() {
    // The countdown falls only while mode bit 0 is set, so the rotation pauses while the
    // battlefield slots are hidden. The true result tells slots_update to check the compositions
    // of slots 0 and 1 again.
    if (g.row_countdown > 0) return false;
    const bool b = g.held.boundary > 0;
    row_text(g.held.rows[1], b, g.text[BN_MAP_NOW]);
    if (b) row_text(g.held.rows[0], b, g.text[BN_MAP_NOW2]);
    if (g.held.has_next) {
        const bool n = g.held.next.boundary > 0;
        row_text(g.held.next_rows[1], n, g.text[BN_MAP_NEXT]);
        if (n) row_text(g.held.next_rows[0], n, g.text[BN_MAP_NEXT2]);
    }
    g.row_countdown = hud_frames(3.0f);
    return true;
}

bool ranked(uint16_t id) { return id >= 0x5000 && id <= 0x5FFF; }

void event_texts() {
    const EventRecord& e = g.event;
    const std::string period = local_date(e.start, "p") + "\n〜" + local_date(e.end, "p");
    const BoardClass c = class_at(e.min_class);
    const std::string cls = std::string("クラス") + (c.name && c.name[0] ? c.name : "-") + "以上";
    // Relies on the enum keeping BN_EVE_TXT01 to BN_EVE_RANK4 contiguous. Both layouts are
    // cleared, so no text of the previous event's kind is left behind.
    for (int n = BN_EVE_TXT01; n <= BN_EVE_RANK4; ++n) g.text[n].clear();
    if (!ranked(e.id)) {
        g.text[BN_EVE_TXT01] = period;
        g.text[BN_EVE_TXT02] = cls;
        g.text[BN_EVENT_TITLE] = event_title(e.id);
    } else {
        int16_t w[3][2];
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 2; ++k) w[i][k] = int16_t(e.windows[i][k]);
        g.text[BN_EVE_RANK1] = period;
        g.text[BN_EVE_RANK2] = info_board_rank_names(w);
        g.text[BN_EVE_RANK3] = cls;
        g.text[BN_EVE_RANK4] = info_board_rank_windows(w);
        // Ranked events have no title composition; slots_update stops slot 3 for them.
        g.text[BN_EVENT_TITLE].clear();
    }
}

// 3. The event cycle.
void events_update() {
    g.texts_rebuilt = false;
    const int count = std::max(0, event_sched_count(3));
    // A different number of events restarts the cycle. With index -1 and countdown 0, the block
    // below picks event 0 in this same update.
    if (count != g.event_count) {
        g.event_count = count;
        g.event_index = -1;
        g.event_countdown = 0;
        g.event_id = 0;
        g.event_state = -1;
        g.found = false;
        g.event = EventRecord{};
    }
    if (count > 0 && g.event_countdown <= 0) {
        g.event_countdown = hud_frames(10.0f);
        // With three events the index runs -1, 0, 1, 2, 0 and so on.
        g.event_index = g.event_index + 1 >= count ? 0 : g.event_index + 1;
        const uint16_t id = event_sched_find_active(3, g.event_index, 0);
        EventRecord rec{};
        const bool found = event_record(id, rec);
        if (!found) rec.id = id;
        // With a single event the same record comes round every ten seconds. Skipping the
        // unchanged case keeps its title and state animation from restarting each time.
        if (rec.id != g.event.id || rec.start != g.event.start || rec.end != g.event.end ||
            rec.min_class != g.event.min_class || found != g.found) {
            g.event = rec;
            g.found = found;
            if (found) {
                event_texts();
                g.texts_rebuilt = true;
            }
        }
        g.event_id = id;
    }
    int state = -1;
    if (g.event_id != 0 && g.found) {
        const uint32_t bits = event_sched_eval_id(g.event_id);
        // The order of the tests sets the priority: 0x10, then 1, then 0x20, then 2. Bits 0x12
        // give state 1, not 2. The result indexes the composition tables for slot 4.
        state = bits & 0x10 ? 1 : bits & 1 ? 0 : bits & 0x20 ? 3 : bits & 2 ? 2 : -1;
    }
    g.event_state = state;
}

// True means the composition is running and its nodes may be bound; null stops the slot and
// returns false. Callers that need a restart under the same name clear s.comp first.
bool set_comp(int i, const char* comp) {
    Slot& s = g.slot[i];
    if (!comp) {
        if (s.obj) aet_obj_stop(&s.obj);
        s.comp = nullptr;
        return false;
    }
    // The same composition still playing is left alone, so its loop is not restarted by every row
    // rebuild.
    if (s.comp && std::strcmp(s.comp, comp) == 0 && aet_obj_is_active(&s.obj)) return true;
    s.comp = comp;
    return hud_loop_in(&s.obj, INFO_BOARD_LAYOUT, comp, kPriority);
}

bool node_cb(SprDraw* sprite, uintptr_t user);
// The node's index travels as the callback's user value. node_cb looks up g.text and g.sprite when
// it is called, so a changed text or picture needs no new binding.
void bind(int i, BoardNode n) { aet_node_set_callback(kNodeNames[n], &g.slot[i].obj, node_cb, uintptr_t(n)); }

void slots_update(bool rows_rebuilt) {
    // Slot 0 and 1: the battlefields.
    if (rows_rebuilt || !g.slot[0].comp) {
        if (g.held.boundary == 0) {
            if (set_comp(0, "map_info_now")) bind(0, BN_MAP_NOW);
        } else if (set_comp(0, "map_info_now2")) {
            for (BoardNode n : {BN_MAP_NOW, BN_MAP_NOW2, BN_CLASS_NOW, BN_CLASS_NOW2}) bind(0, n);
        }
        if (!g.held.has_next) {
            set_comp(1, nullptr);
        } else if (g.held.next.boundary == 0) {
            if (set_comp(1, "map_info_next"))
                for (BoardNode n : {BN_MAP_NEXT, BN_MAP_DATE}) bind(1, n);
        } else if (set_comp(1, "map_info_next2")) {
            for (BoardNode n : {BN_MAP_NEXT, BN_MAP_NEXT2, BN_MAP_DATE, BN_CLASS_NEXT, BN_CLASS_NEXT2}) bind(1, n);
        }
    }
    // Slot 2: the event texts; slot 3: the title.
    const bool rank = ranked(g.event.id);
    // Looked up on every update rather than with the texts, so the title also switches when the
    // icon id changes while the event stays the same.
    const int icon = g.found ? spr_player_icon_id(g.event.id) : -1;
    if (g.texts_rebuilt) {
        if (rank) {
            if (set_comp(2, "eve_info_rank"))
                for (BoardNode n : {BN_EVE_RANK1, BN_EVE_RANK2, BN_EVE_RANK3, BN_EVE_RANK4}) bind(2, n);
        } else if (set_comp(2, "eve_info")) {
            bind(2, BN_EVE_TXT01);
            bind(2, BN_EVE_TXT02);
        }
    }
    if (g.texts_rebuilt || icon != g.icon) {
        g.icon = icon;
        g.sprite[BN_CHANGE] = icon;
        const char* comp = nullptr;
        const uint16_t id = g.event.id;
        if (rank) {
            comp = nullptr;
        } else if (icon >= 0) {
            comp = "eve_title_change";
        } else if (id >= 0x2000 && id <= 0x2FFF) {
            // Ids 0x2000 to 0x2FFF get their own title only if the record was found and its flag
            // bit 2 is set; otherwise the default one is used.
            comp = (!g.found || !(g.event.flags & 4)) ? "union_title_default" : "union_title";
        } else {
            comp = "eve_title";
        }
        g.slot[3].comp = nullptr;  // rebuilt: the new title's nodes
        if (set_comp(3, comp)) bind(3, icon >= 0 ? BN_CHANGE : BN_EVENT_TITLE);
    }
    // Slot 4: the event state animation.
    Slot& s4 = g.slot[4];
    const bool bit2 = g.mode_bits & 4;
    // State 0 waits for something to show, 1 loops it, 2 plays it out, and 3 stops the object and
    // returns to 0. A change of event therefore finishes the old animation before state 0 reads
    // g.event_state afresh. Losing mode bit 2 in state 1 skips the play-out.
    switch (s4.state) {
    case 0:
        if (bit2 && g.event_state >= 0 && g.event_state <= 3) {
            static const char* const kPlain[4] = {"eve_plan", "eve_today", "eve_now", "eve_today_end"};
            static const char* const kRank[4] = {"eve_plan_rank", "eve_today_rank", "eve_now_rank", "eve_today_end_rank"};
            s4.comp = nullptr;
            set_comp(4, (rank ? kRank : kPlain)[g.event_state]);
            s4.shown = g.event_state;
            s4.state = 1;
        }
        break;
    case 1:
        if (!bit2) {
            s4.state = 3;
        } else if (g.texts_rebuilt || g.event_state != s4.shown) {
            hud_play_segment(&s4.obj, "loop_end", "out");
            s4.state = 2;
        }
        break;
    case 2:
        // A failed or stopped object also counts as done, so the machine cannot wait here forever
        // for a missing layout.
        if (hud_obj_done(&s4.obj)) s4.state = 3;
        break;
    default:
        set_comp(4, nullptr);
        s4.state = 0;
        break;
    }
    // Slot 5: the advertising pictures.
    int32_t sprites[3];
    const int cls = ad_pictures(sprites);
    // The three BN_FREE nodes must stay consecutive in the order bottom, centre, top, which is the
    // order ad_pictures fills.
    for (int i = 0; i < 3; ++i) g.sprite[BN_FREE_BOTTOM + i] = sprites[i];
    // Only a new size class, or an empty slot with pictures to show, sets the composition up
    // again. Swapping pictures within one class just changes g.sprite.
    if (cls != g.ad_class || (cls && !g.slot[5].comp)) {
        g.ad_class = cls;
        g.slot[5].comp = nullptr;
        if (set_comp(5, info_board_ad_comp(cls)))
            for (BoardNode n : {BN_FREE_BOTTOM, BN_FREE_CENTER, BN_FREE_TOP}) bind(5, n);
    }
}

// Nodes with a sprite draw the sprite, the others their text; an empty picture node
// draws nothing.
bool node_cb(SprDraw* sprite, uintptr_t user) {
    const int n = int(user);
    if (n < 0 || n >= BN_COUNT) return false;
    // A sprite id takes precedence over text, so text nodes must hold -1 here. Picture nodes
    // without a sprite return false instead of falling through to the text callback.
    if (g.sprite[n] >= 0) {
        AetNode* node = aet_current_node();
        return node && aet_node_draw_sprite(&node->params, sprite, uint32_t(g.sprite[n]));
    }
    if (n >= BN_FREE_BOTTOM || n == BN_CHANGE) return false;
    return aet_node_text_callback(sprite, uintptr_t(g.text[n].c_str()));
}

}  // namespace

bool info_board_parse_next(const uint8_t* p, size_t size, BoardNextSchedule& out) {
    out = BoardNextSchedule{};
    if (!p || size < BOARD_NEXT_SCHEDULE_SIZE) return false;
    auto u16 = [p](size_t o) { return uint16_t(p[o] | p[o + 1] << 8); };
    auto u32 = [p](size_t o) { return uint32_t(p[o]) | uint32_t(p[o + 1]) << 8 | uint32_t(p[o + 2]) << 16 | uint32_t(p[o + 3]) << 24; };
    // Entries start at offsets 0, 12, 24 and 36. Each holds its stages at +0, the flag word at +4
    // and c at +8; the last three bytes are ignored.
    for (int i = 0; i < 4; ++i) {
        const size_t o = size_t(i) * 12;
        std::memcpy(out.entry[i].stages, p + o, 4);
        out.entry[i].flags = u32(o + 4);
        out.entry[i].c = p[o + 8];
    }
    // The low word is at 48 and the high word at 52. They are joined as unsigned values so that
    // the shift cannot overflow a signed type.
    out.change_time = int64_t(uint64_t(u32(48)) | uint64_t(u32(52)) << 32);
    out.boundary = u16(56);
    out.upper_alt = u16(58);
    // 0 (no split) and 2..45 are accepted. 1 is refused too, in line with the range
    // schedule_update allows for the current boundary.
    if (out.boundary > 45 || out.boundary == 1) {
        out = BoardNextSchedule{};
        return false;
    }
    return true;
}

void info_board_init() {
    // Must come before the reset: g holds the only pointers to the slot objects, and a reopened
    // board would otherwise lose them.
    info_board_exit();
    g = Board{};
    // 0 would pass for a sprite id in node_cb and replace every text with a sprite.
    std::fill(std::begin(g.sprite), std::end(g.sprite), -1);
    g.open = true;
    g.banks = true;
    aet_load_bank(8);
    spr_load_bank(kSpriteBank);
    for (Slot& s : g.slot) s.obj = aet_obj_create();
}

void info_board_exit() {
    if (!g.open) return;
    // The objects go before the layout bank they play from. Clearing g.open afterwards makes a
    // second exit do nothing.
    for (Slot& s : g.slot) aet_obj_release(&s.obj);
    if (g.banks) {
        aet_unload_bank(8);
        spr_free_bank(kSpriteBank);
    }
    g.open = false;
}

void info_board_update(int mode, int ticks, float seconds) {
    if (!g.open) return;
    schedule_update();
    const bool rows = rows_update();
    events_update();
    // 4. Mode bits.
    const bool k = hud_imports().attract_shows_force();
    const bool m = hud_imports().attract_movie_playing();
    int32_t sprites[3];
    const int ad_class = ad_pictures(sprites);
    uint32_t bits = 0;
    // k suppresses all four bits, m only the event and advertising ones.
    if (!k) bits |= 1;
    if (g.held.has_next && !k) bits |= 2;
    if (!m && !k && g.event_state != -1 && g.found) bits |= 4;
    if (!m && !k && ad_class != 0) bits |= 8;
    // Mode 3 keeps just the two battlefield bits, so 0xF becomes 3. Modes 4 to 6 keep everything
    // and all others show nothing.
    if (mode == 3)
        bits &= 3;
    else if (mode < 4 || mode > 6)
        bits = 0;
    g.mode_bits = bits;
    // 5. Countdowns.
    if (bits & 1) g.row_countdown -= ticks;
    if ((bits & 4) && g.event_count > 0) g.event_countdown -= ticks;
    // 6. The fade on the B button.
    const bool held = input_right_pad().held & 0x200;
    info_board_fade_step(g.fade, held, seconds);
    // 7. Slots.
    slots_update(rows);
    for (Slot& s : g.slot) aet_obj_update(s.obj);
}

void info_board_draw() {
    if (!g.open) return;
    // Slots 2, 3 and 4 (event text, title, state) share bit 2. The bits only gate drawing; the
    // objects are still updated while hidden.
    static const uint32_t kBit[6] = {1, 2, 4, 4, 4, 8};
    for (int i = 0; i < 6; ++i) {
        Slot& s = g.slot[i];
        if (!s.obj || !s.obj->flags || !s.comp || !(g.mode_bits & kBit[i])) continue;
        aet_obj_set_alpha(&s.obj, g.fade.opacity);
        aet_obj_draw(s.obj);
    }
}

const std::string& info_board_text(BoardNode n) {
    // Static because the function returns a reference, which must stay valid for an out-of-range
    // node.
    static const std::string kEmpty;
    return n >= 0 && n < BN_COUNT ? g.text[n] : kEmpty;
}
int info_board_node_sprite(BoardNode n) { return n >= 0 && n < BN_COUNT ? g.sprite[n] : -1; }
uint32_t info_board_mode_bits() { return g.mode_bits; }
const char* info_board_slot_comp(int i) { return i >= 0 && i < 6 ? g.slot[i].comp : nullptr; }
int info_board_event_state() { return g.event_state; }
uint16_t info_board_event_id() { return g.event_id; }
float info_board_opacity() { return g.fade.opacity; }
int info_board_current_boundary() { return g.held.boundary; }
