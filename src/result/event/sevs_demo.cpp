// Our demo events for the demo data set's general parameters: one of each report kind.
#include <cstring>
#include <ctime>

#include "base/bytes.h"
#include "base/datetime.h"
#include "base/localtime.h"
#include "core/gamerule.h"
#include "core/genparam.h"
#include "result/event/sevs.h"
#include "score/event_sched.h"

namespace {

// Seconds (UTC) of the game-local midnight that starts a civil date.
int64_t local_day(int year, int month, int day) {
    struct tm t{};
    t.tm_year = year - 1900, t.tm_mon = month - 1, t.tm_mday = day;
    return timegm_utc(t) - kLocalTimeOffset;
}

constexpr int kCoopRule = 1;   // the rule template the co-operative event plays
constexpr int kEventRule = 2;  // the one the solo and team events play
constexpr int kScrambleRule = 3;  // the scramble event's: every pilot for himself

void put_text(uint8_t* record, size_t at, size_t cap, const char* text) {
    std::strncpy(reinterpret_cast<char*>(record + at), text, cap - 1);
}

}  // namespace

void sevs_demo_gen_param(uint8_t* block) {
    if (!block) return;
    const int64_t running_from = local_day(2026, 1, 1), running_to = local_day(2099, 12, 31);
    const int64_t ended_from = local_day(2026, 11, 1), ended_to = local_day(2026, 12, 1);
    const struct {
        uint16_t id;  // the upper four bits are the category
        const char* name;
        const char* info;
        bool ended;
    } demos[] = {
        {0x0011, "デモ・ソロイベント", "期間中のバトルでイベントポイントを集めよう！", false},
        {0x1012, "デモ・チームイベント", "ＶＯＶＡとＺＩＶ、勝つのはどちらだ！", false},
        {0x3013, "デモ・スクランブル", "スクランブルランクを上げよう！", false},
        {0x0014, "デモ・ソロイベント（終了）", "結果発表！", true},
        {0x5015, "デモ・ランキングイベント", "ランキングの結果発表！", true},
        {0x2016, "デモ・協力戦", "仲間と力を合わせて巨大な敵を撃破しよう！", false},
    };
    const uint32_t thresholds[5] = {1500, 1000, 600, 300, 100};
    const int16_t prices[3] = {120, 300, 200};
    int slot = 0;
    for (const auto& d : demos) {
        uint8_t* e = block + GP_EVENT_OFS + size_t(slot++) * GP_EVENT_SIZE;
        std::memset(e, 0, GP_EVENT_SIZE);
        EventRecord r;
        r.id = d.id;
        r.start = d.ended ? ended_from : running_from;
        r.end = d.ended ? ended_to : running_to;
        r.open_time = 0x0700;   // the whole game day: 07:00 to 06:59
        r.close_time = 0x063B;
        r.after_days = 255;
        r.notice_days = 7;
        r.result_mode = 1;
        event_record_write(r, e, GP_EVENT_SIZE);
        put_text(e, sevsrec::NAME, sevsrec::NAME_LEN, d.name);
        put_text(e, sevsrec::INFO, sevsrec::INFO_LEN, d.info);
        for (int k = 0; k < 5; ++k) bytes::put_u32le(e + sevsrec::THRESHOLDS + 4 * size_t(k), thresholds[k]);
        for (int k = 0; k < 3; ++k) bytes::put_u16le(e + sevsrec::PRICES + 2 * size_t(k), uint16_t(prices[k]));
        bytes::put_u16le(e + 832, 0xFFFF);  // no event bonus value on the mode select
        e[GP_EVENT_RULE_INDEX_OFS] = d.id >> 12 == 2 ? kCoopRule : d.id >> 12 == 3 ? kScrambleRule : kEventRule;
    }
    // The solo and team events' battle: the default battle on the demo stage, two minutes, one side
    // of four against another, bots beside one pilot (a demo credit plays it through).
    uint8_t* ev = block + GP_RULE_OFS + size_t(kEventRule) * GP_RULE_SIZE;
    std::memcpy(ev, block + GP_RULE_OFS, GP_RULE_SIZE);
    bytes::put_u16le(ev + 8, 120);
    ev[10] = 8;
    ev[24] = 7;
    // The scramble's: the same battle with every pilot fighting alone (battle kind 5).
    uint8_t* sc = block + GP_RULE_OFS + size_t(kScrambleRule) * GP_RULE_SIZE;
    std::memcpy(sc, ev, GP_RULE_SIZE);
    sc[23] = 5;
    // The co-operative event's rule: the demo stage's raid, the pilot's side filled with bots
    // against the stage's enemies.
    uint8_t* r = block + GP_RULE_OFS + size_t(kCoopRule) * GP_RULE_SIZE;
    std::memset(r, 0, GP_RULE_SIZE);
    r[4] = r[5] = r[6] = r[7] = 0;      // the demo stage
    bytes::put_u16le(r + 8, 300);       // battle time, seconds
    r[10] = 8;                          // players: one side of four against the enemies
    r[11] = 10;                         // respawn interval
    // The template's head is also the raid's experience row: union levels up to 128 (bytes
    // 12..13; byte 12 as a bonus chance is negative, so never drawn) and the easy raid's
    // experience rate 1.0 (byte 14; as a chance its bonus is vetoed in co-operative plays).
    // Bytes 16..27 keep their rule meanings; read as the row they are the rates and points.
    bytes::put_u16le(r + 12, 128);
    r[14] = 10;
    r[16] = r[17] = r[18] = r[19] = 80;
    r[20] = r[21] = 0;                  // the raid starts with the pilots there (bots fill the side)
    r[22] = 8;
    r[23] = 3;                          // battle kind: co-operative
    r[24] = 3;                          // bots beside one pilot
    r[25] = r[26] = r[27] = r[28] = 10;
    // A raid the demo's bots can win in its five minutes: the cores at a tenth of their life
    // (the boss's parts share its vital over a core: sub-cores of 3294 hit points instead of
    // 32941), and the enemies' percentages in force (the override pair 1 = 1) with the boss's
    // core at 1% of the easy level's toughness, its parts' damage as it is (100%).
    r[27] = 1;
    // A fallen robot costs its core a tenth as well (byte 34, the players' death damage), so
    // the gauge holds as many deaths as a full core holds at the full cost: the enemies'
    // robot fights the pilots, and each of its kills still wears the players' gauge down.
    r[34] = 1;
    uint8_t* detail = r + 56;
    for (int level = 0; level < 4; ++level) detail[RULE_DETAIL_ENEMY_PERCENT + level] = 1;
    detail[RULE_DETAIL_ENEMY_PERCENT + 4] = 100;
    detail[RULE_DETAIL_ENEMY_OVERRIDE_BYTE] = 1;
    bytes::put_u16le(detail + RULE_DETAIL_ENEMY_OVERRIDE_WORD, 1);
}
