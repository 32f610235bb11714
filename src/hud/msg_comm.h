// Communication and event messages: chat lines sent, received, shown, voiced and handed
// to the bots simulated here; the announcement lines of battle events and score notices;
// the operators' and the system's voice lines. It reads the player records, shows its lines
// through the battle HUD's feeds, voices them through the sound layer, tells the bots run
// here and sends its forms through the HUD's network imports. Main thread only.
#pragma once
#include <cstdint>

#include "base/mat.h"
#include "hud/msg_db.h"

class AbstractNetForm;
class NetForm_Message;

// Addressees: a player 0..23, -1 the sender's team, -3 everybody.
enum : int { COMM_TO_TEAM = -1, COMM_TO_ALL = -3 };


// One rule of the communication rule table.
struct CommRule {
    int32_t row;       // chat row, -1 none
    int8_t seconds;    // marker time
    uint8_t flags;     // 1 no banner, 2 no marker, 4 value is a control point target
    int32_t icon;      // marker sprite, -1 none
};
enum : int { COMM_RULE_COUNT = 159 };
const CommRule* comm_rule(int index);   // null outside 0..158
int comm_rule_for_row(int chat_row);    // first rule with that row, -1 none

// Chat.
void comm_post_message(int value, int addressee, int32_t message, int sender);
// A message from this cabinet's pilot to every player, unless a cut-scene plays.
void comm_post_all(int message, int parameter);
bool comm_show_remote_message(int sender, int value, int32_t message, int addressee);
bool comm_post_local_message(int sender, int value, int32_t message, int addressee);
bool comm_send_message(int32_t message, int sender, int addressee, int value, bool received, bool local_only);
void comm_notify_bots(int addressee, int32_t message, int sender, int value);
bool comm_message_audible(int32_t message, int listener);
bool comm_send_enemy_message(int32_t message, int marker, bool received, int addressee);
bool comm_post_enemy_message(int32_t message, int marker);
int32_t comm_last_message_id();
void comm_reset_last_message();
// The received-form handler (form kind 37 only). A malformed form is dropped (false).
bool comm_receive_message_form(const AbstractNetForm& form);

// Announcements and voices.
bool hud_post_event_message(int kind, int actor, int object, int extra);
bool hud_post_score_notice(int kind, int object, int player, int score, uint32_t flags);
bool comm_play_operator_line(int32_t number, int player);
bool comm_play_system_line(int32_t number, int player);

// Names and received text made safe for the text printer's markup: control bytes (the
// escape and end-of-sequence bytes among them) are dropped; always terminated.
void msg_escape_text(const char* in, char* out, int size);
