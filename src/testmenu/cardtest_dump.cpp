// Card and save record dumps and the block comparison. Values come from the byte images
// through little-endian reads at fixed offsets; nothing is cast onto the records.
#include "testmenu/cardtest_dump.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/log.h"
#include "card/card_services.h"
#include "card/cardtask.h"
#include "card/pdata.h"
#include "core/strtbl.h"
#include "customize/cstm_table.h"
#include "customize/custom_data.h"

namespace {

uint32_t u8(const uint8_t* b, size_t o) { return b[o]; }
uint32_t u16(const uint8_t* b, size_t o) { return uint32_t(b[o]) | uint32_t(b[o + 1]) << 8; }
uint32_t u32(const uint8_t* b, size_t o) {
    return uint32_t(b[o]) | uint32_t(b[o + 1]) << 8 | uint32_t(b[o + 2]) << 16 | uint32_t(b[o + 3]) << 24;
}

void app(std::string& s, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void app(std::string& s, const char* fmt, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    s += buf;
}
void out(const std::string& s) { dbg_print("%s", s.c_str()); }

const char* DASH74 = "--------------------------------------------------------------------------\n";
const char* DASH33 = "---------------------------------\n";
const char* DASH66 = "------------------------------------------------------------------\n";

// Item code text and display name; empty for no item, an id out of range or no table.
const char* item_code(uint32_t id) {
    if (id == 0 || id == 0xffff || id > CSTM_ID_MAX || !cstm_tables()) return "";
    const CustomItem* it = cstm_get_item(id);
    return it ? it->name : "";
}
const char* item_name(uint32_t id) {
    if (id == 0 || id == 0xffff || id > CSTM_ID_MAX || !cstm_tables()) return "";
    const CustomItem* it = cstm_get_item(id);
    if (!it) return "";
    const char* s = strtbl_get(it->text_id);
    return s ? s : "";
}

// Record text of a fixed-width field: stops at the first NUL, never reads past `n`.
std::string fixed_text(const uint8_t* b, size_t o, size_t n) {
    size_t len = 0;
    while (len < n && b[o + len]) ++len;
    return std::string(reinterpret_cast<const char*>(b + o), len);
}

// One card-form field line: `count` elements of `bytes` width each.
void field(const uint8_t* b, const char* name, size_t o, int bytes, int count = 1) {
    std::string s;
    app(s, "%-24s = ", name);
    for (int i = 0; i < count; ++i) {
        if (i > 0 && ((bytes == 1 && i % 16 == 0) || (bytes == 2 && i % 8 == 0))) app(s, "\n%-24s   ", "");
        size_t at = o + size_t(i) * size_t(bytes);
        if (bytes == 4) app(s, "%08x ", u32(b, at));
        else if (bytes == 2) app(s, "%04x ", u16(b, at));
        else app(s, "%02x ", u8(b, at));
    }
    s += "\n";
    out(s);
}
void pin_field(const uint8_t* b, const char* name, size_t o) {
    std::string s;
    if (u16(b, o)) app(s, "%-24s = **** \n", name);
    else app(s, "%-24s = %04x \n", name, 0u);
    out(s);
}

}  // namespace

void card_time_text(uint32_t w, char (&outbuf)[24]) {
    snprintf(outbuf, sizeof outbuf, "%02d/%02d/%02d-%02d:%02d:%02d", int(w >> 26), int((w >> 22) & 15) + 1,
             int((w >> 17) & 31), int((w >> 12) & 31), int((w >> 6) & 63), int(w & 63));
}

void card_form_dump(const CardRecord& rec) {
    const uint8_t* b = rec.b;
    out(DASH74);
    field(b, "form.crc", 1916, 4);
    field(b, "sys.gameid", 0, 4);
    field(b, "sys.version", 8, 4);
    field(b, "sys.magic", 12, 4);
    field(b, "sys.size", 16, 2);
    field(b, "sys.launchcode", 18, 1, 10);
    field(b, "sys.timestamp_first", 28, 1, 8);
    field(b, "sys.timestamp", 36, 1, 8);
    field(b, "sys.location", 44, 4);
    field(b, "sys.available", 48, 2);
    field(b, "sys.cheat_count", 50, 2);
    field(b, "sys.count", 52, 4);
    field(b, "sys.condition", 56, 4);
    field(b, "sys.cid", 60, 4);
    field(b, "sys.uid", 64, 4);
    field(b, "sys.current", 68, 4);
    field(b, "sys.cheat_date", 72, 1, 4);
    field(b, "sys.reissue_count", 76, 2);
    field(b, "sys.orvix_param", 79, 1);
    field(b, "sys.quit_count", 78, 1);
    field(b, "sys.orvix_date", 80, 1, 4);
    out(DASH74);
    field(b, "user.name", 116, 1, 44);
    field(b, "user.nickname", 160, 1, 44);
    pin_field(b, "user.security_code", 248);
    out(DASH74);
    char name[32];
    for (int i = 0; i < 4; ++i) {
        snprintf(name, sizeof name, "robot.unit[%d]", i);
        field(b, name, 268 + size_t(i) * 4, 2, 2);
    }
    field(b, "avatar.item[]", 284, 2, 6);
    for (int i = 0; i < 4; ++i) {
        snprintf(name, sizeof name, "soldier[%d].arms[]", i);
        field(b, name, 296 + size_t(i) * 8, 2, 4);
    }
    field(b, "slot.chip[]", 328, 2, 16);
    for (int i = 0; i < 8; ++i) {
        snprintf(name, sizeof name, "emblem.unit[%d]", i);
        field(b, name, 360 + size_t(i) * 8, 2, 4);
    }
    field(b, "name.nickname[]", 424, 2, 2);
    // Each of the three settings prints with the 16-bit form, whatever its width.
    std::string s;
    app(s, "%-24s = %04x \n", "setting.mouse_speed", u8(b, 432));
    app(s, "%-24s = %04x \n", "setting.volume", u8(b, 433));
    app(s, "%-24s = %04x \n", "setting.flag", u16(b, 434));
    out(s);
    out(DASH74);
    static const char* const stats32[] = {"stats.flag", "stats.point", "stats.rankpoint"};
    for (int i = 0; i < 3; ++i) field(b, stats32[i], 1036 + size_t(i) * 4, 4);
    static const char* const times[] = {"stats.playtime", "stats.battletime", "stats.battletime_avatar",
                                        "stats.gmatchtime"};
    for (int i = 0; i < 4; ++i) field(b, times[i], 1112 + size_t(i) * 4, 4);
    static const char* const totals[] = {"stats.round", "stats.total_win", "stats.total_lose",
                                         "stats.total_kill", "stats.total_downed", "stats.total_destroyed",
                                         "stats.total_conquer"};
    for (int i = 0; i < 7; ++i) field(b, totals[i], 1468 + size_t(i) * 4, 4);
    field(b, "stats.rank_mission_timer", 1604, 2);
    field(b, "stats.rank_mission_point", 1606, 2);
    out(DASH74);
}

void card_form_v1_dump(const CardRecord& rec) {
    const uint8_t* b = rec.b;
    out("<CardForm_V1>\n");
    out(DASH74);
    field(b, "form.crc", 956, 4);
    field(b, "sys.gameid", 0, 4);
    field(b, "sys.version", 4, 4);
    field(b, "sys.magic", 8, 4);
    field(b, "sys.size", 12, 2);
    field(b, "sys.launchcode", 14, 1, 10);
    field(b, "sys.timestamp_first", 24, 1, 8);
    field(b, "sys.timestamp", 32, 1, 8);
    field(b, "sys.location", 40, 4);
    field(b, "sys.available", 44, 2);
    field(b, "sys.cheat_count", 46, 2);
    field(b, "sys.count", 48, 4);
    field(b, "sys.condition", 52, 4);
    field(b, "sys.cid", 56, 4);
    field(b, "sys.uid", 60, 4);
    field(b, "sys.current", 64, 4);
    field(b, "sys.cheat_date", 68, 1, 4);
    field(b, "sys.reissue_count", 72, 2);
    field(b, "sys.orvix_date", 76, 1, 4);
    out(DASH74);
}

namespace {

// The clan, event and team battle counters (32 bits each, consecutive).
std::string battle_counter_name(int i) {
    static const char* const kind[] = {"clan", "evnt", "team"};
    static const char* const what[] = {"point", "time", "round", "win", "lose",
                                       "kill", "downed", "destroyed", "conquer"};
    return std::string("stats.") + kind[i / 9] + "_battle_" + what[i % 9];
}
constexpr int BATTLE_COUNTERS = 27;

// The byte counters from kill_close to rank_highest, then the eight that follow them.
const char* const BYTE_COUNTERS[] = {
    "stats.kill_close", "stats.kill_knife", "stats.kill_headshot", "stats.kill_machine",
    "stats.kill_vehicle", "stats.kill_item", "stats.kill_bombard", "stats.kill_boarding",
    "stats.dest_machine", "stats.dest_plant", "stats.dest_item", "stats.count_assist",
    "stats.count_support", "stats.count_defense", "stats.count_revive", "stats.count_conquer_exclusive",
    "stats.count_conquer_thwarted", "stats.count_driver_bonus", "stats.count_backattack",
    "stats.count_backattack_thwarted", "stats.count_landfall", "stats.count_deadbeat",
    "stats.count_win_continuous", "stats.count_ranking_leader", "stats.count_battle_leader",
    "stats.count_conquer_leader", "stats.count_support_leader", "stats.rank_highest"};
const char* const BYTE_COUNTERS_2[] = {
    "stats.count_core_attack_leader", "stats.kill_zako", "stats.kill_emy_bot", "stats.kill_ace_bot",
    "stats.count_marker_boss_attack", "stats.count_coop_win", "stats.count_coop_landfall",
    "stats.material_bonus_count"};
const char* const SCRM_COUNTERS[] = {
    "stats.count_scrm_kill", "stats.count_scrm_kill_lv2", "stats.count_scrm_ranking_leader",
    "stats.count_scrm_ranking_leader_lv2", "stats.count_scrm_qualified", "stats.count_scrm_qualified_lv2",
    "stats.scrm_rank", "stats.scrm_rankpoint"};
const char* const SAVE_TAIL_BYTES[] = {
    "stats.count_ev_result_c", "stats.count_ev_result_b", "stats.count_ev_result_a",
    "stats.count_ev_result_s", "stats.count_coop_win_subsp", "stats.count_coop_landfall_subsp",
    "stats.count_mvp_attack_core", "stats.count_mvp_destroy_enemy", "stats.count_mvp_support_advance",
    "stats.count_mvp_scouting", "stats.count_mvp_defense", "stats.count_mvp_special_arms",
    "stats.first_win_daily", "stats.first_win_weekly", "stats.advanced_ace_round",
    "stats.advanced_ace_round_highest", "stats.count_rnkbtl_result", "stats.count_rnkbtl_result_bronze",
    "stats.count_rnkbtl_result_silver", "stats.count_rnkbtl_result_gold"};

const char* const SOLDIER_FIELDS[] = {
    "stats.soldier[%d].playtime          = %d", "stats.soldier[%d].sortie            = %d",
    "stats.soldier[%d].point             = %d", "stats.soldier[%d].clan_battle_point = %d",
    "stats.soldier[%d].evnt_battle_point = %d", "stats.soldier[%d].team_battle_point = %d"};

void stat_line(const char* name, int value) {
    std::string s;
    app(s, "%-32s= %d\n", name, value);
    out(s);
}

std::string item_text(uint32_t id) {
    std::string s;
    app(s, "[%5u]:%s (%s)", id, item_code(id), item_name(id));
    return s;
}

}  // namespace

void save_form_dump(const PlayerSaveRecord& rec) {
    const uint8_t* b = rec.b;
    char t[24];
    std::string s;
    out(DASH33);
    out("[SaveForm]\n");
    out(DASH33);
    app(s, "sys.gameid      = %08x\n", u32(b, 0));
    app(s, "sys.gameversion = %08x\n", u32(b, 4));
    app(s, "sys.version     = %08x (%d)\n", u32(b, 8), int(u32(b, 8)));
    app(s, "sys.magic       = %08x\n", u32(b, 12));
    app(s, "sys.size        = %08x\n", u16(b, 16));
    s += "sys.launchcode  = ";
    for (int i = 0; i < 10; ++i) app(s, "%c", char(b[18 + i]));
    s += "\n";
    out(s);
    s.clear();
    card_time_text(u32(b, 32), t);
    app(s, "sys.timestamp_f = %s\n", t);
    card_time_text(u32(b, 40), t);
    app(s, "sys.timestamp   = %s\n", t);
    app(s, "sys.location    = %08x\n", u32(b, 44));
    app(s, "sys.available   = %08x\n", u16(b, 48));
    app(s, "sys.cheat_count = %d\n", int(u16(b, 50)));
    app(s, "sys.count       = %d\n", int(u32(b, 52)));
    app(s, "sys.condition   = %08x\n", u32(b, 56));
    app(s, "sys.cid         = %08x\n", u32(b, 60));
    app(s, "sys.uid         = %08x\n", u32(b, 64));
    app(s, "sys.current     = %08x\n", u32(b, 68));
    card_time_text(u32(b, 72), t);
    app(s, "sys.cheat_date  = %s\n", t);
    app(s, "sys.reissue_count = %d\n", int(u16(b, 76)));
    app(s, "sys.quit_count  = %d\n", int(u8(b, 78)));
    app(s, "sys.orvix_param= %02x\n", u8(b, 79));
    card_time_text(u32(b, 80), t);
    app(s, "sys.orvix_date = %s\n", t);
    card_time_text(u32(b, 84), t);
    app(s, "sys.quit_date   = %s\n", t);
    out(s);
    out(DASH33);
    s.clear();
    app(s, "user.name = %s\n", fixed_text(b, 124, 44).c_str());
    app(s, "user.nickname = %s\n", fixed_text(b, 168, 44).c_str());
    s += u16(b, 256) ? "user.security_code = ****\n" : "user.security_code = 0000\n";
    out(s);
    out(DASH33);

    static const char* const units[] = {"HD", "BD", "AM", "LG"};
    for (int i = 0; i < 4; ++i) {
        s.clear();
        uint32_t part = u16(b, 276 + size_t(i) * 4), col = u16(b, 278 + size_t(i) * 4);
        app(s, "rob.unit[%s] = {[%5u]:%s (%s), [%5u]:%s (%s)}\n", units[i], part, item_code(part),
            item_name(part), col, item_code(col), item_name(col));
        out(s);
    }
    for (int i = 0; i < 6; ++i) {
        s.clear();
        app(s, "avt.item[%d]  = %s\n", i, item_text(u16(b, 292 + size_t(i) * 2)).c_str());
        out(s);
    }
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k) {
            s.clear();
            app(s, "arms.sld[%d][%d] = %s\n", j, k, item_text(u16(b, 304 + size_t(j) * 8 + size_t(k) * 2)).c_str());
            out(s);
        }
    for (int i = 0; i < 16; ++i) {
        s.clear();
        uint32_t id = u16(b, 336 + size_t(i) * 2);
        app(s, "chip.item[%02d] = [%5u]:%s\n", i, id, item_code(id));
        out(s);
    }
    for (int i = 0; i < 8; ++i) {
        s.clear();
        size_t o = 368 + size_t(i) * 8;
        uint32_t a = u16(b, o), c = u16(b, o + 4);
        app(s, "emblem.unit[%d].parts = {[%5u]:%s(%d,%d), [%5u]:%s(%d,%d)}\n", i, a, item_code(a),
            int(int8_t(b[o + 2])), int(int8_t(b[o + 3])), c, item_code(c), int(int8_t(b[o + 6])),
            int(int8_t(b[o + 7])));
        out(s);
    }
    s.clear();
    for (int i = 0; i < 2; ++i) {
        uint32_t id = u16(b, 432 + size_t(i) * 2);
        app(s, "name.nickname[%d] = [%5u]:%s\n", i, id, item_code(id));
    }
    app(s, "req_arms.arms = [%5u]:%s\n", u16(b, 436), item_code(u16(b, 436)));
    app(s, "setting.mouse_speed = %d\n", int(u8(b, 440)));
    app(s, "setting.volume      = %d\n", int(u8(b, 441)));
    app(s, "setting.flag        = %04x\n", u16(b, 442));
    app(s, "setting.voice_pitch = %d\n", int(u8(b, 444)));
    out(s);
    out(DASH33);

    s.clear();
    app(s, "%-32s= %08x\n", "stats.flag", u32(b, 1204));
    out(s);
    stat_line("stats.point", int(u32(b, 1208)));
    stat_line("stats.rankpoint", int(u32(b, 1212)));
    static const char* const times[] = {"stats.playtime", "stats.battletime", "stats.battletime_avatar",
                                        "stats.gmatchtime"};
    for (int i = 0; i < 4; ++i) stat_line(times[i], int(u32(b, 1296 + size_t(i) * 4)));
    static const char* const totals[] = {"stats.round", "stats.total_win", "stats.total_lose",
                                         "stats.total_kill", "stats.total_downed", "stats.total_destroyed",
                                         "stats.total_conquer"};
    for (int i = 0; i < 7; ++i) stat_line(totals[i], int(u32(b, 1672 + size_t(i) * 4)));
    stat_line("stats.rank_mission_timer", int(u16(b, 1808)));
    stat_line("stats.rank_mission_point", int(u16(b, 1810)));
    for (int i = 0; i < BATTLE_COUNTERS; ++i)
        stat_line(battle_counter_name(i).c_str(), int(u32(b, 1700 + size_t(i) * 4)));
    stat_line("stats.rank_mission", int(u8(b, 1812)));
    stat_line("stats.rank", int(u8(b, 1813)));
    for (int i = 0; i < 28; ++i) stat_line(BYTE_COUNTERS[i], int(u8(b, 1814 + size_t(i))));
    for (int i = 0; i < 8; ++i) stat_line(BYTE_COUNTERS_2[i], int(u8(b, 1844 + size_t(i))));
    stat_line("stats.experience", int(u32(b, 1852)));
    stat_line("stats.level", int(u16(b, 1856)));
    stat_line("stats.stamp", int(u8(b, 1858)));
    s.clear();
    for (int i = 0; i < 5; ++i) app(s, "stats.eval_point_history[%d]   = %d\n", i, int(u8(b, 1859 + size_t(i))));
    for (int i = 0; i < 5; ++i) app(s, "stats.rank_battle_count[%d]    = %d\n", i, int(u16(b, 1864 + size_t(i) * 2)));
    card_time_text(u32(b, 1876), t);
    app(s, "stats.material_bonus_start      = %s\n", t);
    out(s);
    for (int i = 0; i < 8; ++i) {
        if (i == 3) {
            s.clear();
            app(s, "stats.count_scrm_ranking_leader_lv2 = %d\n", int(u8(b, 1883)));
            out(s);
        } else {
            stat_line(SCRM_COUNTERS[i], int(u8(b, 1880 + size_t(i))));
        }
    }
    stat_line("stats.scrm_battle_round", int(u32(b, 1888)));
    stat_line("stats.scrm_battle_destroyed", int(u32(b, 1892)));
    stat_line("stats.team_scrm_rank", int(u8(b, 1896)));
    stat_line("stats.team_scrm_rankpoint", int(u8(b, 1897)));
    stat_line("stats.count_coop_win_lv2", int(u8(b, 1898)));
    stat_line("stats.count_coop_landfall_lv2", int(u8(b, 1899)));
    for (int i = 0; i < 20; ++i) stat_line(SAVE_TAIL_BYTES[i], int(u8(b, 1900 + size_t(i))));
    s.clear();
    for (int i = 0; i < 3; ++i) app(s, "stats.ribbon[%d]                = %d\n", i, int(u16(b, 1920 + size_t(i) * 2)));
    app(s, "stats.condition                  = %d\n", int(u8(b, 1926)));
    out(s);
    stat_line("stats.event.entry", int(u16(b, 2056)));
    stat_line("stats.event.eventpoint", int(u32(b, 2060)));

    for (int i = 0; i < 6; ++i) {
        size_t o = 1960 + size_t(i) * 16;
        uint32_t id = u16(b, o);
        s.clear();
        app(s, "stats.event.record[%d].id = %04x\n", i, id);
        if (id == 0) {
            app(s, "stats.event.record[%d].param = ", i);
            for (int k = 0; k < 6; ++k) app(s, "%5d, ", int(u16(b, o + 4 + size_t(k) * 2)));
            s += "\n";
        } else if ((id >> 12) == 1) {
            app(s, "stats.event.record[%d].teambattle.team = %d\n", i, int(u8(b, o + 4)));
            app(s, "stats.event.record[%d].teambattle.total_win = %d\n", i, int(u16(b, o + 6)));
        } else if ((id >> 12) == 5) {
            app(s, "stats.event.record[%d].rankingbattle.day_id = %d\n", i, int(u16(b, o + 4)));
            app(s, "stats.event.record[%d].rankingbattle.div_point = ", i);
            for (int k = 0; k < 3; ++k) app(s, "%4d, ", int(u16(b, o + 6 + size_t(k) * 2)));
            app(s, "\nstats.event.record[%d].rankingbattle.div_count = ", i);
            for (int k = 0; k < 3; ++k) app(s, "%4d, ", int(u8(b, o + 12 + size_t(k))));
            s += "\n";
        } else {
            app(s, "stats.event.record[%d].normalbattle.point = ", i);
            for (int k = 0; k < 5; ++k) app(s, "%5d, ", int(u16(b, o + 4 + size_t(k) * 2)));
            s += "\n";
        }
        out(s);
    }

    for (int i = 0; i < 40; ++i) {
        s.clear();
        app(s, "stats.materials[%2d] = %d\n", i, int(u16(b, 1216 + size_t(i) * 2)));
        out(s);
    }
    for (int i = 0; i < 4; ++i) {
        size_t o = 2064 + size_t(i) * 28;
        s.clear();
        for (int k = 0; k < 6; ++k) {
            app(s, SOLDIER_FIELDS[k], i, int(u32(b, o + size_t(k) * 4)));
            s += "\n";
        }
        app(s, "stats.soldier[%d].favorite_point    = %d\n", i, int(u8(b, o + 24)));
        out(s);
    }
    s.clear();
    app(s, "stats.chipdev.point      = %d\n", int(u32(b, 2176)));
    app(s, "stats.chipdev.battletime = %d\n", int(u32(b, 2180)));
    app(s, "stats.chipdev.devpoint   = %d\n", int(u16(b, 2184)));
    app(s, "stats.chipdev.chip       = %s\n", item_text(u16(b, 2186)).c_str());
    app(s, "stats.chipdev.reserve[0] = %s\n", item_text(u16(b, 2188)).c_str());
    app(s, "stats.chipdev.reserve[1] = %s\n", item_text(u16(b, 2190)).c_str());
    out(s);
    for (int i = 0; i < 12; ++i) {
        s.clear();
        uint32_t id = u16(b, 2192 + size_t(i) * 2);
        app(s, "stats.favorite.chip.item[%d] = [%5u]: %s (%s)\n", i, id, item_code(id), item_name(id));
        out(s);
    }

    s.clear();
    app(s, "stats.honor[%d]\n", 180);
    for (int i = 0; i < 180; ++i) {
        if (i > 0 && i % 5 == 0) s += "\n";
        app(s, "[%3d]:%-3d ", i, int(u16(b, 1312 + size_t(i) * 2)));
    }
    s += "\n";
    out(s);
    out(DASH66);

    out("custom.info\n");
    s.clear();
    app(s, "custom.info.avatar = %d\n", int(int8_t(b[1200])));
    s += "[xxxx-xxxx]:0123456789 0123456789 0123456789 0123456789 0123456789\n";
    out(s);
    s.clear();
    for (uint32_t id = 0; id <= CSTM_ID_MAX; ++id) {
        if (id % 50 == 0) {
            if (id > 0) {
                s += "\n";
                out(s);
                s.clear();
            }
            app(s, "[%04u-%04u]:", id, id + 49);
        } else if (id % 10 == 0) {
            s += " ";
        }
        s += cstm_item_is_owned(id, b + cardofs::SAVE_OWNED) ? '1' : '0';
    }
    s += "\n";
    out(s);
    out(DASH66);
}

namespace {

struct Cmp {
    const uint8_t* l;
    const uint8_t* r;
    void hex32(const char* name, size_t o) const {
        if (u32(l, o) == u32(r, o)) return;
        std::string s;
        app(s, "%-20s = %08x <=> %08x\n", name, u32(l, o), u32(r, o));
        out(s);
    }
    void hex16(const char* name, size_t o) const {
        if (u16(l, o) == u16(r, o)) return;
        std::string s;
        app(s, "%-20s = %08x <=> %08x\n", name, u16(l, o), u16(r, o));
        out(s);
    }
    // width: 1, 2 or 4 bytes
    void dec(const char* name, size_t o, int width) const {
        uint32_t a = width == 4 ? u32(l, o) : width == 2 ? u16(l, o) : u8(l, o);
        uint32_t c = width == 4 ? u32(r, o) : width == 2 ? u16(r, o) : u8(r, o);
        if (a == c) return;
        std::string s;
        app(s, "%-20s = %d <=> %d\n", name, int(a), int(c));
        out(s);
    }
    void time(const char* name, size_t o) const {
        if (u32(l, o) == u32(r, o)) return;
        char a[24], c[24];
        card_time_text(u32(l, o), a);
        card_time_text(u32(r, o), c);
        std::string s;
        app(s, "%-20s = %s <=> %s\n", name, a, c);
        out(s);
    }
    // "<fmt with the index> = %5d(%s) <=> %5d(%s)" for a 16-bit item field.
    void item(const std::string& label, size_t o) const {
        uint32_t a = u16(l, o), c = u16(r, o);
        if (a == c) return;
        std::string s;
        app(s, "%s = %5d(%s) <=> %5d(%s)\n", label.c_str(), int(a), item_code(a), int(c), item_code(c));
        out(s);
    }
    void line(const char* fmt, uint32_t a, uint32_t c, int i, int k = -1) const {
        if (a == c) return;
        std::string s;
        char name[96];
        if (k < 0) snprintf(name, sizeof name, fmt, i);
        else snprintf(name, sizeof name, fmt, i, k);
        app(s, "%s%d <=> %d\n", name, int(a), int(c));
        out(s);
    }
};

std::string fmt1(const char* fmt, int i, int k = -1) {
    char b[96];
    if (k < 0) snprintf(b, sizeof b, fmt, i);
    else snprintf(b, sizeof b, fmt, i, k);
    return b;
}

}  // namespace

void card_record_compare(const CardRecord& left, const CardRecord& right) {
    Cmp c{left.b, right.b};
    const uint8_t* l = left.b;
    const uint8_t* r = right.b;
    int m = memcmp(l, r, CARD_RECORD_SIZE);
    std::string s;
    app(s, "COMPARE CARD : %d\n", m < 0 ? -1 : m > 0 ? 1 : 0);
    // No second code page is kept by this build: the converted name is the name itself.
    std::string ln = fixed_text(l, 116, 44), rn = fixed_text(r, 116, 44);
    app(s, "L => %s (%s)\n", ln.c_str(), ln.c_str());
    app(s, "R => %s (%s)\n", rn.c_str(), rn.c_str());
    out(s);

    c.hex32("sys.gameid", 0);
    c.hex32("sys.version", 8);
    c.hex32("sys.magic", 12);
    c.hex16("sys.size", 16);
    if (memcmp(l + 18, r + 18, 10) != 0) {
        s.clear();
        app(s, "%-20s = ", "sys.launchcode");
        for (int i = 0; i < 10; ++i) s += (l[18 + i] >= 0x20 && l[18 + i] < 0x7f) ? char(l[18 + i]) : '-';
        s += " <=> ";
        for (int i = 0; i < 10; ++i) s += (r[18 + i] >= 0x20 && r[18 + i] < 0x7f) ? char(r[18 + i]) : '-';
        s += "\n";
        out(s);
    }
    c.time("sys.timestamp_first", 32);
    c.time("sys.timestamp", 40);
    c.hex16("sys.available", 48);
    c.hex32("sys.location", 44);
    c.hex16("sys.cheat_count", 50);
    c.hex32("sys.count", 52);
    c.hex32("sys.condition", 56);
    c.hex32("sys.cid", 60);
    c.hex32("sys.uid", 64);
    c.hex32("sys.current", 68);
    c.time("sys.cheat_date", 72);
    c.dec("sys.reissue_count", 76, 2);
    c.dec("sys.quit_count", 78, 1);
    c.dec("sys.orvix_param", 79, 1);
    c.time("sys.orvix_date", 80);
    out(DASH33);

    if (ln != rn) {
        s.clear();
        app(s, "%-20s = %s <=> %s\n", "user.name", ln.c_str(), rn.c_str());
        app(s, "%-20s = %s <=> %s\n", "str", ln.c_str(), rn.c_str());
        out(s);
    }
    std::string lk = fixed_text(l, 160, 44), rk = fixed_text(r, 160, 44);
    if (lk != rk) {
        s.clear();
        app(s, "%-20s = %s <=> %s\n", "user.nickname", lk.c_str(), rk.c_str());
        out(s);
    }
    if (u16(l, 248) != u16(r, 248)) {
        // A set PIN never shows; only whether each side has one.
        s.clear();
        app(s, "%-20s = %s <=> %s\n", "user.security_code", u16(l, 248) ? "****" : "0",
            u16(r, 248) ? "****" : "0");
        out(s);
    }
    out(DASH33);

    for (int i = 0; i < 4; ++i) c.item(fmt1("rob.unit[%d].parts", i), 268 + size_t(i) * 4);
    for (int i = 0; i < 4; ++i) c.item(fmt1("rob.unit[%d].parts", i), 270 + size_t(i) * 4);
    for (int i = 0; i < 6; ++i) c.item(fmt1("avt.item[%d]", i), 284 + size_t(i) * 2);
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k) c.item(fmt1("arms.sld[%d][%d]", j, k), 296 + size_t(j) * 8 + size_t(k) * 2);
    for (int i = 0; i < 16; ++i) c.item(fmt1("chip.item[%02d]", i), 328 + size_t(i) * 2);
    for (int i = 0; i < 8; ++i)
        for (int p = 0; p < 2; ++p) {
            size_t o = 360 + size_t(i) * 8 + size_t(p) * 4;
            c.item(fmt1("emblem.unit[%d].parts[", i) + char('0' + p) + "].id", o);
            if (l[o + 2] != r[o + 2]) {
                s.clear();
                app(s, " = emblem.unit[%d].parts[%d].color <=> emblem.unit[%d].parts[%d].color\n", i, p, i, p);
                out(s);
            }
        }
    for (int i = 0; i < 2; ++i) c.item(fmt1("name.nickname[%d]", i), 424 + size_t(i) * 2);
    c.dec("setting.mouse_speed", 432, 1);
    c.dec("setting.volume", 433, 1);
    if (u16(l, 434) != u16(r, 434)) {
        s.clear();
        app(s, "%-20s = %04x <=> %04x\n", "setting.flag", u16(l, 434), u16(r, 434));
        out(s);
    }
    out(DASH33);

    c.hex32("stats.flag", 1036);
    c.dec("stats.point", 1040, 4);
    c.dec("stats.rankpoint", 1044, 4);
    static const char* const times[] = {"stats.playtime", "stats.battletime", "stats.battletime_avatar",
                                        "stats.gmatchtime"};
    for (int i = 0; i < 4; ++i) c.dec(times[i], 1112 + size_t(i) * 4, 4);
    static const char* const totals[] = {"stats.round", "stats.total_win", "stats.total_lose",
                                         "stats.total_kill", "stats.total_downed", "stats.total_destroyed",
                                         "stats.total_conquer"};
    for (int i = 0; i < 7; ++i) c.dec(totals[i], 1468 + size_t(i) * 4, 4);
    c.dec("stats.rank_mission_timer", 1604, 2);
    c.dec("stats.rank_mission_point", 1606, 2);
    for (int i = 0; i < BATTLE_COUNTERS; ++i) c.dec(battle_counter_name(i).c_str(), 1496 + size_t(i) * 4, 4);
    c.dec("stats.rank_mission", 1608, 1);
    c.dec("stats.rank", 1609, 1);
    for (int i = 0; i < 28; ++i) c.dec(BYTE_COUNTERS[i], 1610 + size_t(i), 1);
    c.dec("stats.event.entry", 1772, 2);
    c.dec("stats.event.eventpoint", 1776, 4);
    for (int i = 0; i < 3; ++i) {
        size_t o = 1724 + size_t(i) * 16;
        if (u16(l, o) != u16(r, o)) {
            s.clear();
            app(s, "stats.event.record[%d].id = %04x <=> %04x\n", i, u16(l, o), u16(r, o));
            out(s);
        }
        for (int k = 0; k < 6; ++k) {
            size_t p = o + 4 + size_t(k) * 2;
            c.line("stats.event.record[%d].param[%d] = ", u16(l, p), u16(r, p), i, k);
        }
    }
    for (int i = 0; i < 32; ++i) {
        size_t o = 1048 + size_t(i) * 2;
        c.line("stats.materials[%2d]  = ", u16(l, o), u16(r, o), i);
    }
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 6; ++k) {
            size_t o = 1780 + size_t(i) * 24 + size_t(k) * 4;
            std::string f = std::string(SOLDIER_FIELDS[k]);
            f.resize(f.size() - 2);  // drop the value conversion
            c.line(f.c_str(), u32(l, o), u32(r, o), i);
        }
    c.dec("stats.chipdev.point", 1876, 4);
    c.dec("stats.chipdev.battletime", 1880, 4);
    c.dec("stats.chipdev.devpoint", 1884, 2);
    c.item("stats.chipdev.chip", 1886);
    c.item("stats.chipdev.reserve[0]", 1888);
    c.item("stats.chipdev.reserve[1]", 1890);
    for (int i = 0; i < 170; ++i) {
        size_t o = 1128 + size_t(i) * 2;
        c.line("stats.honor[%d] = ", u16(l, o), u16(r, o), i);
    }
    out(DASH66);
    out("custom.info\n");
    c.dec("custom.info.avatar", 1032, 1);
    out(DASH66);
}

bool cardtest_dump_block(int dump_kind) {
    const CardSlot* slot = card_get_slot(0);  // null without a card task
    if (!slot || slot->record_count < 1) return false;
    CardRecord rec = slot->block[0].record;
    if (dump_kind == 1) card_form_v1_dump(rec);
    else card_form_dump(rec);
    return true;
}

bool cardtest_dump_save_slot() {
    // The card services carry no save-slot accessor: the slot is read from the card folder.
    PlayerSaveRecord rec = save_slot_record();
    save_form_dump(rec);
    return true;
}

bool cardtest_compare_blocks() {
    const CardSlot* slot = card_get_slot(0);  // null without a card task
    if (!slot || slot->record_count != 2) return false;
    CardRecord left = slot->block[0].record, right = slot->block[1].record;
    out("-- compare 2 cards --\n");
    card_record_compare(left, right);
    out("-- compare done --\n");
    return true;
}
