// The main mode-select screen's indicator rules and texts.
#include "screens/modeselect/ms_indicators.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "score/event_sched.h"

namespace {

// The tuning table's thresholds.
constexpr int T0 = 25, T2 = 20, T4 = 10, T6 = 6, T8 = 10, T10 = 15, T12 = 12, T19 = 15, R1 = 21, R2 = 6;
constexpr int kEventValueLimit = 100;
// Stage ids from this value up count as an empty entry in ms_rotation_next.
constexpr int kNoStage = 237;

// The bit is a position in the bonus mask of ms_badge_masks, not a mask itself: position 4 stands
// for 0x10. The order of the rows is the order in which the sprites are returned.
struct BadgeRow {
    int bit;
    uint32_t sprite;
};
const BadgeRow kNational[] = {{0, 0x50091}, {4, 0x5008b}, {7, 0x5008f}, {10, 0x5008d}, {13, 0x50090}, {14, 0x5008e}};
const BadgeRow kSecond[] = {{1, 0x50091}, {5, 0x5008b}, {8, 0x5008f}, {11, 0x5008d}, {13, 0x50090}, {14, 0x5008e}};
const BadgeRow kEvent[] = {{2, 0x50091}, {14, 0x5008e}};
const BadgeRow kCoop[] = {{3, 0x50091}, {6, 0x5008b}, {9, 0x5008f}, {12, 0x50092}, {14, 0x5008e}};

// The national-style bonus: the count of its three conditions, none without rule byte 31.
int rule_conditions(const MsRuleBytes& r, const MsBadgeInputs& in) {
    // Byte 31 gates the other two conditions. With b31 = 21, gen_64 = 6 and no stage bonus the
    // count is 2; with b31 = 0 it is 0 whatever the rest says.
    if (r.b31 < 1) return 0;
    return (r.b31 >= R1) + (in.gen_64 >= R2) + (in.gen_stage_bonus > 0);
}

// The cast through 16 bits keeps the sign, so 0xFFFF becomes -1, which ms_hours_text reads as an
// open end.
int16_t half(uint32_t v, int shift) { return int16_t(uint16_t(v >> shift)); }

// h*100+m with hours below 7 counted as the night of the same day.
void hm(int v, int& h, int& m) {
    h = v / 100;
    m = v % 100;
    if (h < 7) h += 24;
}

}  // namespace

// Builds two masks: b has a bit for each bonus that applies, d one bit per mode (national, second,
// event, co-op) whose bonus is doubled up. The inputs of a mode count only when its has_ flag is
// set; the national rule has no such flag and is read on every call.
MsBadgeMasks ms_badge_masks(const MsBadgeInputs& in) {
    uint32_t b = 0, d = 0;
    if (in.gen_56 >= T10) b |= 0x2000;
    // The factor is compared in whole tenths: 1.2 gives 12 and passes, 1.1 gives 11 and does not.
    if (std::lround(10.0 * double(in.tuning_67)) >= T12) b |= 0x4000;
    const int nat = rule_conditions(in.national, in);
    const int sec = in.has_second ? rule_conditions(in.second, in) : 0;
    if (nat) b |= 0x1;
    if (sec) b |= 0x2;
    if (in.national.b12 >= T0) b |= 0x10;
    if (in.has_second && in.second.b12 >= T0) b |= 0x20;
    if (in.has_coop && in.coop.b12 >= T0) b |= 0x40;
    if (in.national.b13 >= T2) b |= 0x80;
    if (in.has_second && in.second.b13 >= T2) b |= 0x100;
    if (in.has_coop && in.coop.b13 >= T2) b |= 0x200;
    if (in.national.b14 >= T4) b |= 0x400;
    if (in.has_second && in.second.b14 >= T4) b |= 0x800;
    if (in.has_coop && in.coop.b15 >= T6) b |= 0x1000;
    const bool ev_value = in.has_event && in.event_832 <= kEventValueLimit;
    const bool ev_stage = in.has_event && in.event_stage_bonus > 0;
    // One of the two event conditions is enough for the bonus bit, while the bit in d further down
    // needs both. The co-op row and stage bonus work the same way.
    if (ev_value || ev_stage) b |= 0x4;
    const bool co_row = in.has_coop && in.coop_row > 0;
    const bool co_stage = in.has_coop && in.coop_stage_bonus > 0;
    if (co_row || co_stage) b |= 0x8;
    if (in.has_coop && in.grade_sum >= 22 && in.coop.b254 >= T19) b |= 0x8000;
    // Two of the three rule conditions set the d bit even when b29 is below its threshold.
    if (in.national.b29 >= T8 || nat >= 2) d |= 0x1;
    if (in.has_second && (in.second.b29 >= T8 || sec >= 2)) d |= 0x2;
    if (ev_value && ev_stage) d |= 0x4;
    if (in.has_coop && (in.coop.b29 >= T8 || (co_row && co_stage))) d |= 0x8;
    // From 2:00 to 6:59 only bit 14 survives and the d mask is emptied, so this has to come after
    // all the bits are set. For example 0x4011 becomes 0x4000.
    if (in.hour >= 2 && in.hour <= 6) {
        b &= 0x4000;
        d = 0;
    }
    return {uint16_t(b), uint8_t(d)};
}

// Kind 0 with bonus 0x2011 has positions 0, 4 and 13 set and gives 0x50091, 0x5008b and 0x50090 in
// that order. An unknown kind gives 0.
int ms_badge_sprites(int kind, uint16_t bonus, uint32_t* out, int cap) {
    const BadgeRow* rows = nullptr;
    int n = 0;
    switch (kind) {
    case 0: rows = kNational, n = 6; break;
    case 1: rows = kSecond, n = 6; break;
    case 2: rows = kEvent, n = 2; break;
    case 3: rows = kCoop, n = 5; break;
    default: return 0;
    }
    int count = 0;
    for (int i = 0; i < n; ++i)
        if ((bonus >> rows[i].bit) & 1) {
            if (out && count < cap) out[count] = rows[i].sprite;
            ++count;
        }
    // With a null out the full count is returned and cap is ignored, so a caller can ask for the
    // size first. Otherwise the result is the number written: three matches with a cap of 2 return
    // 2.
    return count < cap || !out ? count : cap;
}

// States: 0 waiting for the time to run out, 1 free-time notice shown, 2 that notice closing, 3 GP
// notice shown, 4 closing for a hold, 5 closed until the hold ends. The caller must carry out each
// returned action, because it is not repeated.
MsConsumptionAction ms_consumption_step(MsConsumptionNotice& n, bool hold, bool time_out, bool card_play,
                                        float free_time, bool closed) {
    switch (n.state) {
    case 0:
        if (hold || !time_out) return MS_CONS_NONE;
        if (card_play && free_time > 0.0f) {
            n.state = 1;
            return MS_CONS_PLAY_SST;
        }
        n.state = 3;
        return MS_CONS_PLAY_GP;
    case 1:
        if (hold) {
            n.state = 4;
            return MS_CONS_CLOSE;
        }
        if (!(free_time > 0.0f)) {
            n.state = 2;
            return MS_CONS_CLOSE_SST;
        }
        return MS_CONS_NONE;
    case 2:
        // The closing segment is already running here, so a hold only changes what follows: state
        // 4 ends the sequence where state 2 would go on to the GP notice.
        if (hold) {
            n.state = 4;
            return MS_CONS_NONE;  // already closing
        }
        if (!closed) return MS_CONS_NONE;
        n.state = 3;
        return MS_CONS_PLAY_GP;
    case 3:
        if (!hold) return MS_CONS_NONE;
        n.state = 4;
        return MS_CONS_CLOSE;
    case 4:
        if (closed) n.state = 5;
        return MS_CONS_NONE;
    // The notice is armed again only after the hold is released; if the time is still out, the
    // next call shows it anew.
    default:
        if (!hold) n.state = 0;
        return MS_CONS_NONE;
    }
}

// Returns the composition to start on this call, or null for no change. It moves at most one stage
// per call, so a late start catches up: at s = 2.5 three calls return time_count_01, 02 and 03,
// and the state then stays at 3 until s reaches 1.
const char* ms_countdown_warning_step(MsCountdownWarning& m, float s, bool* stop) {
    static const char* const kComps[4] = {"time_count_01", "time_count_02", "time_count_03", "time_count_04"};
    static const float kLimits[4] = {10.0f, 5.0f, 3.0f, 1.0f};
    if (stop) *stop = false;
    auto reset = [&]() -> const char* {
        m.state = 5;
        if (stop) *stop = true;
        return nullptr;
    };
    switch (m.state) {
    case 0:
        if (s <= 10.0f && s > 0.0f) {
            m.state = 1;
            return kComps[0];
        }
        return nullptr;
    case 1:
    case 2:
    case 3:
        // Time that rises above the current stage's limit, or runs out, stops the warning. In
        // state 2 a value of 6 is above 5, so it resets and may begin again from the first stage.
        if (s > kLimits[m.state - 1] || s <= 0.0f) return reset();
        if (s <= kLimits[m.state]) {
            ++m.state;
            // The state was just raised, so state - 1 is the index of the new stage's composition.
            return kComps[m.state - 1];
        }
        return nullptr;
    // The last stage has no following limit, and kLimits[4] would lie outside the table, so it is
    // handled apart.
    case 4:
        if (s > 1.0f || s <= 0.0f) return reset();
        return nullptr;
    // Leaving the stopped state takes a call of its own, so the first composition can return on
    // the following call at the earliest.
    default:
        if (s > 0.0f) m.state = 0;
        return nullptr;
    }
}

int ms_rotation_next(int entry, const uint8_t stage_ids[4]) {
    if (entry < 0 || entry > 3) entry = 0;
    int e = entry;
    // The fourth try comes back to the starting entry. From entry 2 with ids {5, 240, 9, 237},
    // entry 3 is skipped and 0 is returned. With no usable stage, or a null table, the entry stays
    // as it is, after an out-of-range one became 0.
    for (int tries = 0; tries < 4; ++tries) {
        e = (e + 1) & 3;
        if (stage_ids && stage_ids[e] < kNoStage) return e;
    }
    return entry;
}

const char* ms_balloon_text(int index) {
    static const char* const kTexts[4] = {"ゲームモードを選択してください。", "イベントに関する情報です。",
                                          "ユニオンバトルに関する情報です。", "演習バトルを選択してください。"};
    return kTexts[index < 0 ? 0 : index > 3 ? 3 : index];
}

// The rule descriptions are ours: the original's texts are not known. Key phrases are marked
// in yellow as the loading tips mark theirs.
#define MS_MARK(text) "\x1b" "C#0xffffff00" "\x1b" "?-1" "\x1d" text "\x1b" "?0" "\x1d"
// MS_MARK splits its literals on purpose: a hex escape takes every hex digit after it, so "\x1b"
// joined directly to the C would be read as one longer escape.
const char* ms_attack_rule_text(int index) {
    static const char* const kTexts[3] = {
        "攻撃側と防衛側に分かれて戦います。\n攻撃側は制限時間内に" MS_MARK("敵コアの破壊") "を目指します。",
        "防衛側は制限時間まで" MS_MARK("コアを守りきれば勝利") "です。",
        "前半と後半で" MS_MARK("攻守が入れ替わります") "。\n両方の結果で勝敗が決まります。",
    };
    return kTexts[index < 0 ? 0 : index > 2 ? 2 : index];
}
const char* ms_coop_rule_text(int index) {
    static const char* const kTexts[4] = {
        "味方と協力して" MS_MARK("巨大な敵") "に挑みます。",
        "制限時間内に" MS_MARK("目標の撃破") "を目指します。",
        "難易度が高いほど" MS_MARK("報酬が増えます") "。",
        "全員が大破すると" MS_MARK("ミッション失敗") "です。",
    };
    return kTexts[index < 0 ? 0 : index > 3 ? 3 : index];
}
#undef MS_MARK

void ms_hours_text(uint32_t value, char* out, int cap) {
    if (!out || cap <= 0) return;
    // The low half is the start, the high half the end. 0x00C806A4 holds 1700 and 200 and prints
    // 17:00 to 26:00, since hm moves hours before 7 past midnight.
    const int start = half(value, 0), end = half(value, 16);
    int h1, m1, h2, m2;
    hm(start, h1, m1);
    hm(end, h2, m2);
    if (start < 0)
        std::snprintf(out, size_t(cap), "開催時間：〜%02d:%02d", h2, m2);
    else if (end < 0)
        std::snprintf(out, size_t(cap), "開催時間：%02d:%02d〜", h1, m1);
    else
        std::snprintf(out, size_t(cap), "開催時間：%02d:%02d〜%02d:%02d", h1, m1, h2, m2);
}

void ms_signed_int_text(int32_t value, char* out, int cap) {
    if (!out || cap <= 0) return;
    if (value < 0)
        std::snprintf(out, size_t(cap), "－%lld", -static_cast<long long>(value));
    else
        std::snprintf(out, size_t(cap), "%d", int(value));
}

void ms_event_info_text(const uint8_t* rec, uint32_t state, int player_class, const char* (*class_name)(int),
                        char* out, int cap) {
    if (!out || cap <= 0) return;
    // Clearing first means that a null or unreadable record, or a state with none of the tested
    // bits, leaves an empty text.
    out[0] = 0;
    EventRecord e;
    if (!rec || !event_record_parse(rec, 888, e)) return;
    // Bit 0x10 takes precedence over 0x1, while 0x2 and 0x20 count only without 0x1. This branch
    // shows the class requirement or the daily hours, the next one the period.
    if ((state & 0x10) || (!(state & 0x1) && (state & (0x2 | 0x20)))) {
        if (player_class < e.min_class) {
            const char* name = class_name ? class_name(e.min_class) : nullptr;
            std::snprintf(out, size_t(cap), "参加資格：クラス%s以上", name && *name ? name : "-");
        } else {
            int ch = e.close_time >> 8;
            // The hour sits in the high byte and the minute in the low one. A close time of 0x0200
            // is hour 2 and shows as 26:00.
            if (ch <= 6) ch += 24;
            std::snprintf(out, size_t(cap), "開催時間：%02d:%02d〜%02d:%02d", e.open_time >> 8, e.open_time & 0xFF, ch,
                          e.close_time & 0xFF);
        }
        return;
    }
    if (state & 0x1) {
        // The period in the game's time (UTC + 9 hours), as the schedule counts its days.
        static const char* const kDays[7] = {"日", "月", "火", "水", "木", "金", "土"};
        // The 9 hours are added before gmtime_r, so the result does not depend on the machine's
        // time zone: 15:00 UTC falls on the next day.
        const std::time_t a = std::time_t(e.start + 32400), b = std::time_t(e.end + 32400);
        std::tm ta{}, tb{};
        if (!gmtime_r(&a, &ta) || !gmtime_r(&b, &tb)) return;
        auto day = [](int w) { return kDays[w < 0 ? 0 : w > 6 ? 6 : w]; };
        std::snprintf(out, size_t(cap), "%02d月%02d日(%s)〜%02d月%02d日(%s)", ta.tm_mon + 1, ta.tm_mday, day(ta.tm_wday),
                      tb.tm_mon + 1, tb.tm_mday, day(tb.tm_wday));
    }
}

MsFirstWin ms_first_win(int daily_count, int weekly_count, const uint8_t gen[4]) {
    MsFirstWin f;
    if (!gen) return f;
    // The first pair of gen belongs to the daily bonus, the second to the weekly one, and each is
    // judged alone. With both counts 0, {29, 1, 35, 1} gives daily only, as 35 is past the range.
    f.daily = daily_count < 1 && gen[0] >= 29 && gen[0] <= 34 && gen[1] > 0;
    f.weekly = weekly_count < 1 && gen[2] >= 29 && gen[2] <= 34 && gen[3] > 0;
    return f;
}
