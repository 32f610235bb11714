// The message text database: every spoken battle line (pilots' chat, the two operators,
// the system announcements) as one line of a built-in table, tying a 32-bit message id
// to a text of string table 6 and a voice recording. Chat lines also get a compact
// serial number (10000 + index position) so that one travels as a 16-bit field.
// Lookups never log; a miss is null, -1 or false. Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One line: message id, text id (0x06000000 | index), voice id.
struct MsgLine {
    uint32_t id;
    uint32_t text_id;
    uint32_t voice_id;
};

// One row: row id (low byte a multiple of ten), its lines (ids row id + 1, + 2, ...),
// display variant and priority (operator and system rows; 0 elsewhere).
struct MsgRow {
    uint32_t id;
    int32_t count;
    const MsgLine* lines;
    int16_t variant;
    int16_t priority;
};

// The sets of one speaker group; every set of a group has the same rows in order.
struct MsgGroup {
    const MsgRow* const* sets;
    int16_t set_count;
    int16_t row_count;
};

struct ChatNotice {
    int32_t row;        // chat row number 218..417
    uint32_t style;     // 1..3
    uint32_t text_id;   // string table 6
    uint32_t priority;  // 1..9
};

enum : int {
    MSGDB_CHAT_SETS = 22,
    MSGDB_CHAT_ROWS = 418,
    MSGDB_OPERATOR_ROWS = 222,
    MSGDB_SYSTEM_ROWS = 302,
    MSGDB_MECHANIC_ROWS = 10,
    MSGDB_LOADER_ROWS = 5,
    MSGDB_SERIAL_BASE = 10000,
};

// The five groups.
const MsgGroup& msgdb_chat_group();
const MsgGroup& msgdb_operator_group();
const MsgGroup& msgdb_system_group();
const MsgGroup& msgdb_mechanic_group();
const MsgGroup& msgdb_loader_group();
// The set names the debug message test prints ("CHAT_CH01", "OPE_OPE_A", ...); "" outside.
const char* msgdb_set_name(const MsgGroup& group, int set);

void msgdb_build_index();
void msgdb_clear_index();
int32_t msgdb_serial_to_id(int serial);
int32_t msgdb_id_to_serial(uint32_t id);
int msgdb_chat_row(int32_t number);

const MsgLine* msgdb_find_chat_line(uint32_t id);
const MsgLine* msgdb_pick_chat_line(int32_t number, int set);
// The speaker's chat set: enemy members take the set of their marker code, the others
// that of their chat voice number. The two questions come from the caller's world.
struct MsgSpeaker {
    bool known = false;       // a player record exists
    int enemy_marker = -1;    // an enemy member's marker code, -1 for a pilot
    int voice = 0;            // the record's chat voice number
};
const MsgLine* msgdb_pick_speaker_chat_line(const MsgSpeaker& speaker, int32_t number);
int msgdb_speaker_chat_set(const MsgSpeaker& speaker);

const MsgRow* msgdb_find_row(const MsgRow* rows, int32_t number, int count);
// team 0 "OPE_OPE_A", team 1 "OPE_OPE_B", any other none.
const MsgLine* msgdb_pick_operator_line(int team, int32_t number);
const MsgLine* msgdb_pick_system_line(int32_t number);
const MsgLine* msgdb_find_in_set(const MsgRow* rows, uint32_t id, int count);
const MsgLine* msgdb_find_line(uint32_t id);

bool msgdb_get_chat_notice(int row, ChatNotice* out);
bool msgdb_get_chat_notice_alt(int row, ChatNotice* out);
int msgdb_get_row_priority(int row, int selector);
int msgdb_enemy_chat_set(int marker);

// The recording name of a voice id: letter, three digits, letter, three digits. False
// (and an empty name) unless bytes 3 and 1 are capital letters A..Z.
bool msgdb_voice_name(uint32_t voice_id, char out[16]);

// The texts of string table 6 in text-id order (romtool writes them; tests load them).
std::vector<std::string> msgdb_demo_texts();
