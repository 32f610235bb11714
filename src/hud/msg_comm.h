// Communication and event messages: chat lines sent, received, shown, voiced and handed
// to the bots simulated here; the announcement lines of battle events and score notices;
// the operators' and the system's voice lines. Everything the module needs of the
// battle goes through CommLinks (safe defaults: no players, nothing shown, nothing sent).
// Main thread only.
#pragma once
#include <cstdint>
#include <functional>

#include "base/mat.h"
#include "hud/msg_db.h"

class AbstractNetForm;
class NetForm_Message;

// Addressees: a player 0..23, -1 the sender's team, -3 everybody.
enum : int { COMM_TO_TEAM = -1, COMM_TO_ALL = -3 };

struct CommLinks {
    // Players.
    std::function<int()> local_player;                   // this cabinet's player, -1 none
    std::function<bool(int)> simulated_here;             // the player's record is run by this cabinet
    std::function<bool(int)> player_exists;              // a record for the id
    std::function<bool(int)> is_enemy_of_local;          // on the other side of this cabinet's player
    std::function<bool(int, int)> same_team;
    std::function<bool(int)> computer_driven;            // a bot
    std::function<bool(int, Vec3&)> position;
    std::function<MsgSpeaker(int)> speaker;              // chat set choice of the player
    std::function<bool(int)> no_voice;                   // the record's no-voice bit
    std::function<int(int)> voice_variant;
    std::function<int(int)> team;                        // 0, 1; other for none
    // Player record updates.
    std::function<void(int, int32_t, int, int, int)> set_comm_message;  // player, message, value, rule, seconds
    std::function<void(int, int, int)> set_comm_target;  // player, control point, seconds
    std::function<void(int, int, int)> set_reaction;     // player, mark 0..2, seconds
    std::function<void(int, int, int)> set_spotted;      // player, by, seconds
    std::function<void(int, int32_t)> store_private_message;
    std::function<void(int, const char*, int)> console_print;  // player, text, addressee
    std::function<void(int, int, float)> marker_set_player_view;  // player, marker key, distance
    // Battle HUD feeds.
    std::function<void(int, const char*, int)> chat_log_line;      // sender, text, addressee
    std::function<void(int, int, int)> show_comm_banner;          // sender, rule, addressee
    std::function<void(int, int, const char*, int, int)> post_chat_notice;  // row, speaker, text, value, voice
    std::function<void(int, const char*, int, int, int)> post_operator_line;  // player, text, row, flag, voice
    std::function<void(const char*, const char*, int, int, int, int)> post_announcement;  // text, prefix, actor, object, style, extra
    std::function<void(const char*, const char*, int, int, int, int, uint32_t)> post_notice;  // text, prefix, player, object, style, score, flags
    // Sound: a pilot's voice (position 0 centre, 1 ally, 2 enemy), a plain voice stream
    // (handles, -1 when nothing plays), whether the sound options mute voices.
    std::function<int(uint32_t, bool, int, int)> play_voice;
    std::function<int(uint32_t)> play_stream_voice;
    std::function<bool()> voices_muted;
    // Network.
    std::function<bool()> network_task;                  // the network game task exists
    std::function<bool()> pending_stage_current;         // send at once rather than bundle
    std::function<bool(AbstractNetForm&, int)> send_form;
    std::function<void(AbstractNetForm&, int)> queue_form;
    // Game state and names.
    std::function<bool()> cutscene_holds_messages;
    std::function<bool()> battle_over;
    std::function<const char*(int)> control_point_name;  // null when unknown
    std::function<const char*(int)> stage_object_name;   // null when unknown
    // Bots simulated here hear chat: (chat row, bot, sender, value, team flag).
    std::function<void(int, int, int, int, int)> bot_receive_chat;
};

// Installs the links; unset members keep their defaults. comm_links_reset restores all.
void comm_set_links(const CommLinks& links);
void comm_links_reset();
const CommLinks& comm_links();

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
