// Chat lines sent, received, shown and voiced; event announcements, score notices and
// the operators' and system's voice lines.
#include "hud/msg_comm.h"

#include <cstdio>
#include <cstring>

#include "core/gameflow.h"
#include "core/strtbl.h"
#include "gamenet/net_session.h"
#include "field/marker.h"
#include "hud/battle_hud.h"
#include "hud/feed.h"
#include "hud/hud_imports.h"
#include "netform/forms.h"
#include "objective/ctpt_query.h"
#include "objective/facility.h"
#include "objective/objective_objects.h"
#include "base/objhandle.h"
#include "player/player.h"
#include "player/player_system.h"
#include "player/player_work.h"
#include "sound/sound.h"

namespace {

// Looked up by the first column, the chat row, but the position in the table matters too:
// comm_send_message hands the index to the player's display and to the banner, so a row inserted
// in the middle shifts the later ones. The second column is the display time in seconds. The third
// holds flag bits: 1 no banner, 2 display without rule or time, 4 the value names a control point
// to target. A 5 therefore means no banner plus a target.
const CommRule kRules[COMM_RULE_COUNT] = {
    {36, 30, 0, 0x203BE}, {37, 30, 0, 0x203CA}, {39, 30, 0, 0x203C7}, {38, 30, 0, 0x20389}, {40, 30, 0, 0x20382}, {32, 10, 0, 0x2038C},
    {71, 30, 0, 0x2035A}, {78, 30, 0, 0x2039E}, {68, 30, 4, 0x2035E}, {75, 30, 4, 0x20397}, {93, 30, 4, 0x20377}, {103, 30, 4, 0x203AF},
    {94, 30, 4, 0x20378}, {104, 30, 4, 0x203B0}, {95, 30, 4, 0x20379}, {105, 30, 4, 0x203B1}, {96, 30, 4, 0x2037A}, {106, 30, 4, 0x203B2},
    {97, 30, 4, 0x2037B}, {107, 30, 4, 0x203B3}, {98, 30, 4, 0x2037C}, {108, 30, 4, 0x203B4}, {99, 30, 4, 0x2037D}, {109, 30, 4, 0x203B5},
    {100, 30, 4, 0x2037E}, {110, 30, 4, 0x203B6}, {101, 30, 4, 0x2037F}, {111, 30, 4, 0x203B7}, {102, 30, 4, 0x20380}, {112, 30, 4, 0x203B8},
    {113, 30, 0, 0x20376}, {114, 30, 0, 0x203AE}, {24, 10, 0, 0x203CB}, {25, 10, 0, 0x203C9}, {26, 10, 0, 0x203BD}, {27, 10, 0, 0x203BB},
    {29, 10, 0, 0x203BC}, {-1, 10, 0, 0x20381}, {74, 10, 0, 0x2038C}, {-1, 0, 0, -1}, {33, 10, 0, 0x203C8}, {135, 10, 0, 0x203CD},
    {12, 10, 0, 0x20381}, {-1, 10, 0, -1}, {-1, 10, 0, -1}, {-1, 10, 0, -1}, {80, 30, 5, 0x2035D}, {81, 30, 5, 0x20396},
    {69, 30, 6, 0x2035E}, {76, 30, 6, 0x20397}, {115, 30, 5, 0x20359}, {125, 30, 5, 0x20394}, {48, 30, 6, 0x20377}, {58, 30, 6, 0x203AF},
    {116, 30, 5, 0x2035C}, {126, 30, 5, 0x20395}, {49, 30, 6, 0x20378}, {59, 30, 6, 0x203B0}, {117, 30, 5, 0x2035F}, {127, 30, 5, 0x20398},
    {50, 30, 6, 0x20379}, {60, 30, 6, 0x203B1}, {118, 30, 5, 0x20360}, {128, 30, 5, 0x20399}, {51, 30, 6, 0x2037A}, {61, 30, 6, 0x203B2},
    {119, 30, 5, 0x20361}, {129, 30, 5, 0x2039A}, {52, 30, 6, 0x2037B}, {62, 30, 6, 0x203B3}, {120, 30, 5, 0x20363}, {130, 30, 5, 0x2039B},
    {53, 30, 6, 0x2037C}, {63, 30, 6, 0x203B4}, {121, 30, 5, 0x20364}, {131, 30, 5, 0x2039C}, {54, 30, 6, 0x2037D}, {64, 30, 6, 0x203B5},
    {122, 30, 5, 0x20365}, {132, 30, 5, 0x2039D}, {55, 30, 6, 0x2037E}, {65, 30, 6, 0x203B6}, {123, 30, 5, 0x20367}, {133, 30, 5, 0x2039F},
    {56, 30, 6, 0x2037F}, {66, 30, 6, 0x203B7}, {124, 30, 5, 0x20368}, {134, 30, 5, 0x203A0}, {57, 30, 6, 0x20380}, {67, 30, 6, 0x203B8},
    {-1, 30, 0, 0x20359}, {-1, 30, 0, 0x20394}, {-1, 30, 0, 0x20377}, {-1, 30, 0, 0x203AE}, {-1, 30, 0, -1}, {-1, 30, 0, -1},
    {-1, 30, 1, -1}, {-1, 30, 1, -1}, {-1, 30, 2, -1}, {-1, 30, 2, -1}, {-1, 30, 0, -1}, {-1, 30, 0, -1},
    {-1, 30, 1, -1}, {-1, 30, 1, -1}, {-1, 30, 2, -1}, {-1, 30, 2, -1}, {-1, 30, 0, -1}, {138, 30, 0, 0x203D1},
    {145, 30, 1, 0x203CE}, {143, 30, 1, 0x203D0}, {144, 30, 2, 0x203CF}, {140, 30, 0, 0x203D1}, {139, 30, 0, 0x203D5}, {141, 30, 2, 0x203D1},
    {149, 30, 0, 0x203D3}, {153, 30, 0, 0x203D4}, {147, 30, 0, 0x203D5}, {150, 30, 1, 0x203D2}, {151, 30, 2, 0x203D3}, {154, 30, 0, 0x203C4},
    {157, 30, 0, 0x203C5}, {162, 30, 0, 0x203C2}, {159, 30, 0, 0x203C1}, {158, 30, 0, 0x203C6}, {163, 30, 0, 0x203BF}, {155, 30, 1, 0x203C3},
    {156, 30, 2, 0x203C4}, {160, 30, 1, 0x203C0}, {161, 30, 2, 0x203C1}, {91, 30, 0, 0x20387}, {92, 30, 0, 0x20388}, {89, 30, 0, 0x20385},
    {90, 30, 1, 0x20383}, {45, 30, 2, 0x20386}, {46, 30, 0, 0x2035B}, {47, 30, 0, 0x20366}, {166, 30, 0, 0x20375}, {165, 30, 0, 0x20362},
    {167, 30, 0, 0x20392}, {168, 30, 0, 0x203A1}, {169, 30, 0, 0x203B9}, {170, 30, 0, 0x203BA}, {177, 30, 0, 0x20393}, {190, 30, 0, 0x203AD},
    {178, 30, 0, 0x20389}, {79, 30, 0, 0x2038A}, {35, 30, 0, 0x20389}, {171, 30, 0, 0x203C8}, {31, 30, 0, 0x2038B}, {172, 30, 0, 0x2038D},
    {173, 30, 0, 0x2038E}, {174, 30, 0, 0x2038F}, {175, 30, 0, 0x20390}, {176, 30, 0, 0x20391}, {184, 30, 0, 0x203A4}, {185, 30, 0, 0x203A6},
    {186, 30, 0, 0x203A8}, {187, 30, 0, 0x203AA}, {188, 30, 0, 0x203AC},
};

// `text` often starts with a particle, so that it reads on after a name: the prefix, the actor or
// a name put in front by the caller.
struct ScoreRow {
    const char* prefix;
    const char* text;
};
// Indexed by the notice kind, so the order must match the case labels of hud_post_score_notice.
// The rows with a prefix each have a case there that passes it on; a new prefixed row without a
// case would be posted without its prefix.
const ScoreRow kScoreRows[107] = {
    {nullptr, "を撃破"},  // 0
    {nullptr, "を撃破"},  // 1
    {nullptr, "を撃破(連続)"},  // 2
    {nullptr, "敵機撃破を支援"},  // 3
    {nullptr, "敵機撃破を補助"},  // 4
    {nullptr, "BA装備敵機を撃破"},  // 5
    {nullptr, "敵コアにダメージ"},  // 6
    {nullptr, "先制攻撃に成功"},  // 7
    {nullptr, "敵コアに攻撃開始"},  // 8
    {nullptr, "膠着状態を打破"},  // 9
    {nullptr, "機能停止"},  // 10
    {nullptr, "制圧"},  // 11
    {nullptr, "機能停止(連続)"},  // 12
    {nullptr, "制圧(連続)"},  // 13
    {nullptr, "プラント独占"},  // 14
    {nullptr, "プラント独占阻止"},  // 15
    {nullptr, "プラント占拠支援"},  // 16
    {nullptr, "占拠状態を維持"},  // 17
    {nullptr, "プラント防衛"},  // 18
    {nullptr, "ベース防衛"},  // 19
    {nullptr, "を再始動"},  // 20
    {nullptr, "により再始動"},  // 21
    {nullptr, "味方機を修復"},  // 22
    {nullptr, "に修復された"},  // 23
    {nullptr, "弾薬を供給"},  // 24
    {nullptr, "索敵に成功"},  // 25
    {nullptr, "設置武器を破壊"},  // 26
    {nullptr, "敵施設を破壊"},  // 27
    {"自動砲台", "を破壊"},  // 28
    {"レーダー施設", "を破壊"},  // 29
    {nullptr, "砲撃手を支援"},  // 30
    {nullptr, "自爆"},  // 31
    {nullptr, "自機損壊"},  // 32
    {nullptr, "味方機に誤射"},  // 33
    {nullptr, "に撃破された"},  // 34
    {nullptr, "獲得"},  // 35
    {nullptr, "施設を修復"},  // 36
    {nullptr, "施設を再始動"},  // 37
    {"自動砲台", "を再始動"},  // 38
    {"レーダー施設", "を再始動"},  // 39
    {"自動砲台", "に撃破された"},  // 40
    {nullptr, "敵急襲阻止"},  // 41
    {nullptr, "ベース侵入阻止"},  // 42
    {nullptr, "敵兵器にダメージ"},  // 43
    {nullptr, "味方兵器を修復"},  // 44
    {nullptr, "敵陣急襲"},  // 45
    {nullptr, "敵機を陽動"},  // 46
    {nullptr, "敵陣かく乱"},  // 47
    {nullptr, "敵防御装置にダメージ"},  // 48
    {nullptr, "敵Ａ－ＳＨＤにダメージ"},  // 49
    {nullptr, "Ｓバンカーを確保"},  // 50
    {nullptr, "Ｓバンカーを運搬"},  // 51
    {nullptr, "運搬者を護衛"},  // 52
    {nullptr, "Ｓバンカーでコア攻撃成功"},  // 53
    {nullptr, "Ｓバンカーでボス攻撃成功"},  // 54
    {nullptr, "Ｓバンカーを破壊"},  // 55
    {nullptr, "進攻支援"},  // 56
    {nullptr, "連携進攻"},  // 57
    {nullptr, "敵エース機撃退"},  // 58
    {"Drone", "を破壊"},  // 59
    {nullptr, "プラント侵攻阻止"},  // 60
    {"電磁砲台", "を破壊"},  // 61
    {"ミサイル砲台", "を破壊"},  // 62
    {"グレネード砲台", "を破壊"},  // 63
    {"ロケット砲台", "を破壊"},  // 64
    {"補助動力", "を破壊"},  // 65
    {nullptr, "巨大兵器にダメージ"},  // 66
    {nullptr, "Ｓバンカーで巨大兵器攻撃成功"},  // 67
    {nullptr, "脱出失敗"},  // 68
    {nullptr, "巨大兵器機能停止"},  // 69
    {"Drone", "に撃破された"},  // 70
    {"巨大兵器", "に撃破された"},  // 71
    {"Golem", "に撃破された"},  // 72
    {nullptr, "防衛砲台にダメージ"},  // 73
    {nullptr, "補助動力にダメージ"},  // 74
    {nullptr, "全てのプラントを奪還"},  // 75
    {nullptr, "ユニオンオーダー達成"},  // 76
    {"エーテル吸収装置", "を破壊"},  // 77
    {"巡航爆雷", "を破壊"},  // 78
    {"Golem", "を撃破"},  // 79
    {nullptr, "敵兵器にダメージ"},  // 80
    {nullptr, "エーテルポイント獲得"},  // 81
    {nullptr, "エーテルを損失"},  // 82
    {nullptr, "出撃ボーナス"},  // 83
    {nullptr, "補填ボーナス"},  // 84
    {nullptr, "エーテル獲得"},  // 85
    {nullptr, "陣営でエーテルを一定量獲得"},  // 86
    {nullptr, "エーテル転送"},  // 87
    {nullptr, "陣営でエーテルを一定量転送"},  // 88
    {nullptr, "エーテル大量転送に成功"},  // 89
    {nullptr, "エーテル転送阻止"},  // 90
    {nullptr, "味方機を防衛"},  // 91
    {nullptr, "Ｓバンカーの運用に失敗"},  // 92
    {nullptr, "制圧"},  // 93
    {nullptr, "機能停止"},  // 94
    {nullptr, "敵スペシャル機撃退"},  // 95
    {nullptr, "敵耐久力にダメージ"},  // 96
    {nullptr, "敵Ａ－ＳＨＤにダメージ"},  // 97
    {nullptr, "設置武器を破壊"},  // 98
    {nullptr, "敵機大破"},  // 99
    {nullptr, "修復連携"},  // 100
    {nullptr, "ＳバンカーＲを防衛"},  // 101
    {nullptr, "敵兵器にダメージ"},  // 102
    {nullptr, "ＨＣで進攻"},  // 103
    {nullptr, "ドライバーを支援"},  // 104
    {nullptr, "ＨＣを確保"},  // 105
    {nullptr, "敵ベース侵入"},  // 106
};

// `style` is handed unchanged to the event feed, while `line` decides how the text is built.
struct EventRow {
    const char* prefix;
    const char* text;
    int style;
    int line;  // 0 the text, 1 "が%s%s" with a control point, 2 with the team, 3 with a stage object
};
// Indexed by the event kind. The rows with a null text, 2 and 14 to 21, keep the later kinds at
// their numbers; hud_post_event_message refuses them.
const EventRow kEventRows[28] = {
    {nullptr, "を占拠", 0, 1},           {nullptr, "＞撃破＞", 2, 0},     {nullptr, nullptr, 0, 0},
    {"自動砲台", "＞撃破＞", 4, 0},      {"Drone", "＞撃破＞", 4, 0},     {"巨大兵器", "＞撃破＞", 4, 0},
    {"Golem", "＞撃破＞", 4, 0},         {nullptr, "が自爆", 5, 0},       {nullptr, "が機体損壊", 5, 0},
    {nullptr, "が参戦", 0, 0},           {nullptr, "が離脱", 0, 0},       {nullptr, "に合流", 0, 2},
    {nullptr, "を離脱", 0, 2},           {nullptr, "＞再始動＞", 2, 0},   {nullptr, nullptr, 0, 0},
    {nullptr, nullptr, 0, 0},            {nullptr, nullptr, 0, 0},        {nullptr, nullptr, 0, 0},
    {nullptr, nullptr, 0, 0},            {nullptr, nullptr, 0, 0},        {nullptr, nullptr, 0, 0},
    {nullptr, nullptr, 0, 0},            {nullptr, "が脱出失敗", 5, 0},   {"エーテル吸収装置", "＞破壊＞", 3, 0},
    {"巡航爆雷", "＞破壊＞", 3, 0},      {"Golem", "＞撃破＞", 3, 0},     {"補助動力", "＞破壊＞", 3, 0},
    {nullptr, "を占拠", 0, 3},
};

// The line last picked by comm_send_message or comm_send_enemy_message. It is set as soon as a
// line is picked, so it can be a line that was then not shown here. It points at a line of the
// message database and is not owned.
const MsgLine* g_last_line = nullptr;

// The gate in front of the per-player questions: senders and addressees also use negative codes,
// which must not reach a player record as an index.
bool is_player_slot(int p) { return p >= 0 && p < 24; }
int local_player() { return has_local_player() ? get_local_player_index() : -1; }
bool simulated_here(int p) { return is_player_slot(p) && is_player_controlled_here(p); }
bool enemy_of_local(int p) { return is_player_slot(p) && is_enemy_player(p); }
// Chat waits while a cut-scene plays.
bool cutscene_holds() { return game_cutscene_playing(); }
// Voices are off while the sound layer's voice-off bits are set (the attract silence among
// them). The player records keep no no-voice bit, and no printer shows the console lines of
// chat.
bool voices_muted() { return snd_voices_muted(); }
bool no_voice(int) { return false; }
void console_print(int, const char*, int) {}
// No record keeps a pilot's private message or shows the communication banner yet.
void store_private_message(int, int32_t) {}
void show_comm_banner(int, int, int) {}

// The speaker's chat-set facts from its record: present, and its chat voice number.
MsgSpeaker speaker_of(int p) {
    MsgSpeaker s;
    const PlayerWork* w = is_player_slot(p) ? get_player_work(p) : nullptr;
    // Without a usable record the speaker stays at the defaults of MsgSpeaker, and the line is
    // picked with those.
    if (!w || w->id < 0) return s;
    s.known = true;
    s.voice = w->voice_type;
    return s;
}
int play_voice(uint32_t id) { return hud_imports().line_voice(int32_t(id), 0); }
const char* control_point_name(int n) {
    const char* t = ctpt_get_point_name(n);
    // An empty name becomes null, so one test covers both; comm_receive_message_form uses that to
    // tell whether a number names a control point.
    return t && *t ? t : nullptr;
}
// A stage object named in a line is a recon facility of the stage-information table, by its
// index or its handle; none for an object the stage has no facility for.
const char* stage_object_name(int object) {
    const ObjHandle h = ObjHandle(object);
    // Both the handle's kind and its sub-kind must match before the low 16 bits are taken as the
    // index; any other value is used whole.
    const bool handle = obj_handle_kind(h) == OBJ_KIND_COMPOSITE && (h & 0x0FFF0000u) == OBJ_SUB_STAGE_INFO;
    // A plain 5 and a matching handle with 5 in its low 16 bits therefore name the same facility.
    const uint32_t key = handle ? (h & 0xFFFFu) : h;
    return stage_info_valid_index(key) >= 0 ? facility_name(int(key)) : nullptr;
}
// An operator line takes its row's priority for the speaker's team (2: no team).
void post_operator_line(int player, const char* text, int row, int flag, int voice) {
    const int team = get_player_team(player);
    // The database is asked with 0, 1 or 2 here, so a player without a team, at -1, uses the 2.
    const int priority = msgdb_get_row_priority(row, team == 0 || team == 1 ? team : 2);
    hud_post_announcement(player, text, priority, flag, voice, row);
}
void post_announcement(const char* text, const char* prefix, int actor, int object, int style, int extra) {
    // An empty prefix is turned into null, so the feed gets one form of "no prefix".
    hud_post_event_line(text, prefix && *prefix ? prefix : nullptr, actor, object, style, extra);
}

// A line's text, at most 255 bytes (cut at a character boundary).
void line_text(const MsgLine* line, char out[256]) {
    const char* t = strtbl_get(line->text_id);
    std::snprintf(out, 256, "%s", t ? t : "");
    size_t n = std::strlen(out);
    // Only a length of 255 can mean a cut text. The trailing continuation bytes go first, then
    // their lead byte. One ASCII letter followed by three-byte characters fills 255 bytes with 84
    // whole characters and two bytes of the next; those two go and 253 bytes remain.
    if (n == 255) {
        while (n > 0 && (uint8_t(out[n - 1]) & 0xC0) == 0x80) --n;  // drop a cut character
        if (n > 0 && uint8_t(out[n - 1]) >= 0xC0) --n;
        out[n] = 0;
    }
}

// A voice plays only under a well-formed recording name.
bool voice_playable(uint32_t voice_id) {
    // The name is built just to see whether it can be; the buffer itself is not used further.
    char name[16];
    return voice_id != 0xFFFFFFFFu && msgdb_voice_name(voice_id, name);
}

void send_form(int32_t serial, int addressee, int value, int pid, bool at_once) {
    // The form carries the serial in 16 bits, so a line without a serial, or with one too large,
    // is not sent instead of being truncated into another number.
    if (serial < 0 || serial > 0xFFFF) return;
    NetForm_Message f;
    f.clear();
    f.mid = uint16_t(serial);
    f.target = int8_t(addressee);
    // The value travels as one byte: -1 goes out as 0xFF and comes back as 255 through the
    // receiver's uint8_t cast, where 255 passes as "no value".
    f.param = int8_t(uint8_t(value));
    if (at_once)
        hud_imports().net_send_form(f, pid);
    else
        hud_imports().net_queue_form(f, pid);
}

}  // namespace


// An index of -1, as comm_rule_for_row gives for an unlisted row, is answered with null, so the
// two calls can be chained.
const CommRule* comm_rule(int index) { return index >= 0 && index < COMM_RULE_COUNT ? &kRules[index] : nullptr; }

int comm_rule_for_row(int row) {
    // Refused up front because the table has entries with row -1, which a negative row would
    // otherwise match.
    if (row < 0) return -1;
    for (int i = 0; i < COMM_RULE_COUNT; ++i)
        if (kRules[i].row == row) return i;
    return -1;
}

// Copies the text without control characters and always terminates it when there is room for a
// byte; a null input gives an empty text. Bytes of 0x80 and above pass, which keeps multi-byte
// characters whole.
void msg_escape_text(const char* in, char* out, int size) {
    if (!out || size <= 0) return;
    int n = 0;
    for (const char* p = in ? in : ""; *p && n < size - 1; ++p) {
        const uint8_t c = uint8_t(*p);
        if (c < 0x20 || c == 0x7F) continue;
        out[n++] = char(c);
    }
    // Never end inside a multi-byte character.
    int cut = n;
    while (cut > 0 && (uint8_t(out[cut - 1]) & 0xC0) == 0x80) --cut;
    // The lead byte tells how many bytes the last character needs; it is dropped only when fewer
    // were copied. With `size` 5, "ab" and a three-byte character leave 4 bytes: the lead stands
    // at index 2, 2 bytes of 3 are there, and `n` goes back to 2.
    if (cut > 0 && uint8_t(out[cut - 1]) >= 0xC0) {
        const uint8_t lead = uint8_t(out[cut - 1]);
        const int need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (n - (cut - 1) < need) n = cut - 1;
    }
    out[n] = 0;
}

void comm_post_message(int value, int addressee, int32_t message, int sender) {
    // The bots are told before the send and whatever its result, so they also react to a message
    // that a cut-scene keeps off the screen.
    comm_notify_bots(addressee, message, sender, value);
    comm_send_message(message, sender, addressee, value, false, false);
}

bool comm_show_remote_message(int sender, int value, int32_t message, int addressee) {
    // A sender simulated here has its messages shown when they are posted, so showing them again
    // as remote ones would double them.
    if (simulated_here(sender)) return false;
    comm_notify_bots(addressee, message, sender, value);
    return comm_send_message(message, sender, addressee, value, true, false);
}

// The counterpart of comm_show_remote_message: the sender must be simulated here, and the message
// is shown on this cabinet without a form being sent.
bool comm_post_local_message(int sender, int value, int32_t message, int addressee) {
    if (!simulated_here(sender)) return false;
    comm_notify_bots(addressee, message, sender, value);
    return comm_send_message(message, sender, addressee, value, false, true);
}

// The common path of player chat: pick the speaker's line, send it, decide whether this cabinet
// shows it, then update the sender's display and play the voice. `received` and `local_only` both
// suppress the sending; `received` also keeps the sender's side of a private message from being
// shown. False means the line was not shown here, though it may have been sent.
bool comm_send_message(int32_t message, int sender, int addressee, int value, bool received, bool local_only) {
    if (cutscene_holds()) return false;
    const MsgLine* line = msgdb_pick_speaker_chat_line(speaker_of(sender), message);
    if (!line) return false;
    g_last_line = line;
    // Sent before the addressee is examined, because a message that is not for this cabinet's eyes
    // still has to reach the others. The form carries the serial of the line picked, not the
    // message asked for.
    if (!received && !local_only) {
        const bool at_once = is_pending_stage_current();
        send_form(msgdb_id_to_serial(line->id), addressee, value, sender, at_once);
    }
    const int local = local_player();
    if (is_player_slot(addressee)) {
        // A private message shows at its two ends. With local player 3, a line sent by 3 to 7 is
        // shown and one received for 3 is shown, but one received from 5 for 7 is not.
        if (!((!received && sender == local) || addressee == local)) return false;
    } else if (addressee == COMM_TO_TEAM && enemy_of_local(sender)) {
        return false;
    }
    char text[256];
    line_text(line, text);
    const int row = msgdb_chat_row(message);
    // Rows 0 and 1 get no chat line, yet the steps below still run for them.
    if (row != 0 && row != 1) hud_post_chat_line(sender, text, addressee);
    const int rule_index = comm_rule_for_row(row);
    const CommRule* rule = comm_rule(rule_index);
    // A row without a rule counts as flags 0: it gets the banner call, no target, and a display
    // time of 0 seconds.
    const uint8_t flags = rule ? rule->flags : 0;
    // The sender's record shows the message (an id outside the records has none).
    if (is_player_slot(sender)) {
        if (flags & 2)
            player_system().player_set_comm_display(sender, message, value, -1, 0.0f);
        else
            player_system().player_set_comm_display(sender, message, value, rule_index, rule ? float(rule->seconds) : 0.0f);
    }
    if (!(flags & 1)) show_comm_banner(sender, rule_index, addressee);
    // For these rows `value` is a control point number, which becomes the sender's target.
    if (flags & 4) player_set_comm_target(sender, value, 30);
    // The voice position: 0 for the own player, 1 for others on the own side, 2 for an enemy.
    const int position = sender == local ? 0 : (enemy_of_local(sender) ? 2 : 1);
    // The top byte of a line id is a letter. 'C' lines go to the radio display together with their
    // voice handle, and no_voice can't silence them.
    const char category = char(line->id >> 24);
    const bool silent = category != 'C' && is_player_slot(sender) && no_voice(sender);
    if (silent) {
        console_print(sender, text, addressee);
    } else {
        // Stays -1 when the line has no playable recording; the radio display is then posted
        // without a voice.
        int handle = -1;
        if (voice_playable(line->voice_id)) handle = hud_imports().line_voice(int32_t(line->voice_id), position);
        if (category == 'C')
            hud_post_radio(row, sender, text, value, handle);
        else
            console_print(sender, text, addressee);
    }
    // Rows 36, 37 and 38 are answers to the addressee and become reactions 0, 1 and 2 on that
    // player: row 37 sets reaction 1.
    if (is_player_slot(addressee) && row >= 36 && row <= 38) player_set_reaction(addressee, row - 36);
    return true;
}

bool comm_message_audible(int32_t message, int listener) {
    const int row = msgdb_chat_row(message);
    // These four rows carry only over a distance; other rows are heard anywhere, without a
    // position being read.
    if (row != 0 && row != 2 && row != 15 && row != 164) return true;
    const int local = local_player();
    Vec3 a{}, b{};
    // Without a local player, or with either position unknown, the distance can't be measured and
    // the message counts as out of earshot.
    if (local < 0 || !is_player_slot(listener) || !get_player_position(listener, a) || !get_player_position(local, b)) return false;
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    // Compared squared, which saves the root: 22500 is 150 squared. Offsets of 90 and 120 on two
    // axes give 8100 + 14400 = 22500, still heard at the very edge.
    return dx * dx + dy * dy + dz * dz <= 22500.0f;
}

// Picks the line from the chat set that belongs to the marker. It doesn't test for a cut-scene
// itself; both of its callers do so first.
bool comm_send_enemy_message(int32_t message, int marker, bool received, int addressee) {
    const MsgLine* line = msgdb_pick_chat_line(message, msgdb_enemy_chat_set(marker));
    if (!line) return false;
    g_last_line = line;
    if (!received) {
        const int local = local_player();
        // The enemy has no player slot, so the sending cabinet is coded into the sender id: local
        // player 5 sends as -37, and a cabinet without one as -32. The receiver accepts -63 to -32
        // as enemy senders.
        send_form(msgdb_id_to_serial(line->id), addressee, marker, -32 - (local >= 0 ? local : 0), false);
    }
    int handle = -1;
    if (!voices_muted() && voice_playable(line->voice_id)) handle = play_voice(line->voice_id);
    // Lines of other categories are heard but not written on the screen. The -10 stands for an
    // enemy speaker, as it does in the receiver's sender check.
    if (char(line->id >> 24) == 'C') {
        char text[256];
        line_text(line, text);
        hud_post_radio(msgdb_chat_row(message), -10, text, marker, handle);
    }
    return true;
}

bool comm_post_enemy_message(int32_t message, int marker) {
    if (cutscene_holds()) return false;
    return comm_send_enemy_message(message, marker, false, COMM_TO_ALL);
}

void comm_post_all(int message, int parameter) {
    if (cutscene_holds()) return;
    // Without an own player the sender is -2, which is no slot, so no player record gets a
    // display.
    comm_post_message(parameter, COMM_TO_ALL, message, has_local_player() ? get_local_player_index() : -2);
}

// Gives the id of the picked line, not the message number the caller asked for; -1 before the
// first line or after a reset.
int32_t comm_last_message_id() { return g_last_line ? int32_t(g_last_line->id) : -1; }
void comm_reset_last_message() { g_last_line = nullptr; }

// Works in a fixed order: check the form, apply its effects on markers, detection and bots, then
// decide whether to show it. False can therefore follow effects that have already been applied;
// true means the form got as far as being handled for display.
bool comm_receive_message_form(const AbstractNetForm& form) {
    if (form.kind() != NetForm_Message::KIND) return false;
    if (net_get_task() == nullptr) return false;
    // The cast holds only because the form's kind was compared above.
    const auto& m = static_cast<const NetForm_Message&>(form);
    const int sender = form.pid;
    const int addressee = m.target;
    // Undoes the sender's narrowing: a byte of 0xFF reads as 255, not -1, and the tests below
    // compare with 255.
    const int value = uint8_t(m.param);
    const int32_t message = m.mid;
    // Everything from the wire is checked before use: the sender, the addressee, the
    // message (a chat row or a known serial) and the value against what the row names.
    const bool enemy_sender = (sender >= -63 && sender <= -32) || sender == -10;
    if (!is_player_slot(sender) && !enemy_sender) return false;
    if (!is_player_slot(addressee) && addressee != COMM_TO_TEAM && addressee != COMM_TO_ALL) return false;
    const int row = msgdb_chat_row(message);
    if (row < 0 || row >= MSGDB_CHAT_ROWS) return false;
    if (enemy_sender) {
        // From an enemy the value is the marker, and it must lead to a chat set or no line could
        // be picked.
        if (msgdb_enemy_chat_set(value) < 0) return false;
    } else {
        const CommRule* rule = comm_rule(comm_rule_for_row(row));
        // A row whose rule has flag 4 makes the value a target point later, so a number that names
        // no point is refused here; 255 passes as "none".
        if (rule && (rule->flags & 4) && value != 255 &&
            !control_point_name(value))
            return false;
        // In these rows the value is a player, used as a slot further down.
        if ((row == 2 || row == 3 || row == 5) && value != 255 && !is_player_slot(value)) return false;
    }
    // A form from a player simulated here would repeat a message this cabinet has already handled.
    if (!enemy_sender && simulated_here(sender)) return false;
    if (!enemy_sender) {
        if (row == 6) marker_set_player_view(sender, uint32_t(value), -1.0f);
        // The named player counts as detected by the sender even if the message is then out of
        // earshot or meant for someone else, because this runs before those tests.
        if ((row == 2 || row == 3 || row == 5) && is_player_slot(value)) player_set_detected_by(false, value, sender);
    }
    comm_notify_bots(addressee, message, sender, value);
    // After the battle nothing more is shown, though the bots and the detection above have been
    // served.
    if (battle_hud_work().flags & HUD_BATTLE_OVER) return false;
    if (is_player_slot(addressee)) {
        // A message to one player goes on only at the cabinet that simulates that player.
        if (!simulated_here(addressee)) return false;
    } else {
        // Messages to a team or to all must also be within earshot. An enemy sender has no slot
        // and so no position, which makes the distance-limited rows inaudible from it.
        if (!comm_message_audible(message, sender)) return false;
        if (addressee == COMM_TO_TEAM && enemy_of_local(sender)) return false;
    }
    if (enemy_sender) {
        if (!cutscene_holds()) comm_send_enemy_message(message, value, true, addressee);
        return true;
    }
    if (row == 1 && is_player_slot(addressee)) {
        store_private_message(addressee, message);
        return true;
    }
    if (row >= 36 && row <= 38) {
        comm_send_message(message, sender, addressee, -1, true, false);
        // On receipt the reaction goes to the sender as well; comm_send_message puts it on the
        // addressee.
        player_set_reaction(sender, row - 36);
        return true;
    }
    // Rows 2 and 6 have used their value above and are shown with 255 in its place.
    comm_send_message(message, sender, addressee, (row == 2 || row == 6) ? 255 : value, true, false);
    return true;
}

bool hud_post_event_message(int kind, int actor, int object, int extra) {
    // The range is tested before the table is indexed, and kinds without a text post nothing.
    if (kind < 0 || kind >= 28 || !kEventRows[kind].text) return false;
    const EventRow& r = kEventRows[kind];
    char line[256];
    if (r.line == 0) {
        std::snprintf(line, sizeof line, "%s", r.text);
    } else {
        char name[128];
        const char* raw = "";
        if (r.line == 1) raw = control_point_name(object);
        if (r.line == 3) raw = stage_object_name(object);
        // Chosen from this cabinet's point of view: the same actor reads as the enemy team on one
        // side and as the own team on the other.
        if (r.line == 2) raw = enemy_of_local(actor) ? "敵チーム" : "味方チーム";
        // An unknown point or object gives an empty name, and the line is still posted. Control
        // characters are taken out because the name goes straight into the line.
        msg_escape_text(raw ? raw : "", name, sizeof name);
        // The line starts with the subject particle because the actor is passed apart from it:
        // kind 0 on a point named X becomes "がXを占拠".
        std::snprintf(line, sizeof line, "が%s%s", name, r.text);
    }
    post_announcement(line, r.prefix ? r.prefix : "", actor, object, r.style, extra);
    return true;
}

bool hud_post_score_notice(int kind, int object, int player, int score, uint32_t flags) {
    const int local = local_player();
    // Refused ahead of the next test, which lets any player through on a cabinet without an own
    // player.
    if (player >= -6 && player <= -4) return false;
    if (!(player == -2 || player == local || local < 0)) return false;
    // Beside the range of the table, kinds 1, 2, 12 and 13 are kept out; they have texts but post
    // no notice.
    if (kind < 0 || kind >= 107 || kind == 1 || kind == 2 || kind == 12 || kind == 13) return false;
    const ScoreRow& r = kScoreRows[kind];
    char text[256];
    std::snprintf(text, sizeof text, "%s", r.text);
    const char* prefix = "";
    int style = 6;
    // Puts a name in front of the row's text, or reports false for a missing name so that the
    // caller drops the notice: a point named X with kind 11 reads "X制圧".
    auto named = [&](const char* raw) {
        if (!raw) return false;
        char name[128];
        msg_escape_text(raw, name, sizeof name);
        std::snprintf(text, sizeof text, "%s%s", name, r.text);
        return true;
    };
    switch (kind) {
    case 0: case 20: style = 8; break;
    case 10: case 11:
        if (!named(control_point_name(object))) return false;
        break;
    case 21: case 23: case 34: case 35: style = 9; break;
    case 28: case 29: case 40: case 59: case 61: case 62: case 63: case 64: case 65:
    case 70: case 71: case 72: case 77: case 78: case 79:
        prefix = r.prefix ? r.prefix : "";
        style = 10;
        // The extra bit 0x10 marks a notice that brings points: a score of 50 adds 0x8010, a score
        // of 0 or below 0x8000. The cases for 38 and 39 do the same with 0x4000.
        flags |= score < 1 ? 0x8000u : 0x8010u;
        break;
    case 38: case 39:
        prefix = r.prefix ? r.prefix : "";
        style = 10;
        flags |= score < 1 ? 0x4000u : 0x4010u;
        break;
    case 93: case 94:
        if (!named(stage_object_name(object))) return false;
        break;
    default: break;
    }
    hud_post_notice(*prefix ? prefix : nullptr, text, object, player, style, score, flags);
    // The answer is false for a posted notice too, so it can't be used to tell whether one
    // appeared.
    return false;
}

namespace {
// Shared by the operator and system lines. The voice is started first because the announcement
// takes its handle; the same text then also goes to the event feed. The result is false whether or
// not a line was played.
bool play_line(const MsgLine* line, int player, int row, int flag) {
    if (!line) return false;
    int handle = -1;
    if (!voices_muted() && voice_playable(line->voice_id)) handle = play_voice(line->voice_id);
    char text[256];
    line_text(line, text);
    post_operator_line(player, text, row, flag, handle);
    post_announcement(text, "", player, -1, 1, 0);
    return false;
}
// The row number of a line's row within its set (-1 when the number names none).
int row_of(const MsgRow* rows, int count, int32_t number) {
    const MsgRow* r = msgdb_find_row(rows, number, count);
    // The position in the set is the pointer's distance from its start; this index, not the row's
    // number, is what the priority lookup takes.
    return r ? int(r - rows) : -1;
}
}  // namespace

bool comm_play_operator_line(int32_t number, int player) {
    // The speaker's team: a player 0..23 or this cabinet's own (-2); anybody else has none.
    const int team = is_player_slot(player) || player == -2 ? get_player_team(player) : -1;
    const MsgLine* line = msgdb_pick_operator_line(team, number);
    if (!line) return false;
    const MsgGroup& g = msgdb_operator_group();
    // The row is looked up in the set of the speaker's team, the team the line was picked for.
    const int row = row_of(g.sets[team], g.row_count, number);
    // Row index 69 is posted with flag 1, the others with 0.
    return play_line(line, player, row, row == 69 ? 1 : 0);
}

bool comm_play_system_line(int32_t number, int player) {
    const MsgLine* line = msgdb_pick_system_line(number);
    if (!line) return false;
    const MsgGroup& g = msgdb_system_group();
    // System lines have no team: the row comes from set 0, whatever the player.
    return play_line(line, player, row_of(g.sets[0], g.row_count, number), 0);
}
