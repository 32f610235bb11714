// The notice feed and message logs of the battle HUD: the event, chat and notice logs,
// the three notice ring records with the medal decoration, the two radio channels (own
// side, other side), the centre announcement and the communication balloon, and the
// operations that fill them from the scoring, player, communication and field code. The
// records belong to the battle HUD; they sit in one static record beside BattleHudWork.
// Drawing: feed_display.cpp (logs and notice lines) and radio.cpp. Main thread only.
#pragma once
#include <cstdint>

#include "hud/feed_text.h"
#include "hud/hudlog.h"
#include "ui2d/aet_obj.h"

enum { FEED_LOG_EVENT = 0, FEED_LOG_CHAT = 1, FEED_LOG_NOTICE = 2 };
constexpr int32_t kNoticeNoValue = 0x12345678;

struct NoticeRecord {
    AetSlot slots[3];  // plate, "+" effect, combo effect (the display's)
    int32_t slot_state[3];
    int32_t line_id;   // 0: the line has gone
    int32_t player, kind, value;
    int32_t zero;
    uint8_t fresh;
    uint32_t flags;
    const char* line_text;  // this frame's text of the line (display)
    int32_t line_index;     // its position in the notice log, 0 at the top
};

struct RadioChannel {
    int32_t speaker;
    char text[128];
    char name[128];
    int32_t team;
    int32_t enemy_side;
    int32_t icon;         // -1 none
    int32_t countdown;    // frames
    int32_t active;
    int32_t key[2];       // the message's chat row and order type
    int32_t level;
    int32_t argument;
    int32_t voice;        // -1 none
    int32_t voice_length; // frames
    // Display.
    int32_t state;        // 0 idle, 1 posted, 2 showing
    AetSlot slots[5];     // 0 base, 1..3 spare, 4 order plate
};

struct CentreAnnouncement {
    int32_t speaker;
    char text[128];
    int32_t team;
    int32_t enemy_side;
    int32_t countdown;    // frames
    int32_t active;
    int32_t voice_length;
    int32_t priority;
    int32_t flag;
    int32_t voice, voice2;
    int32_t message;      // message index, -1 none
    // Display.
    int32_t state;
    int32_t expression;   // 0 normal, 1 glad, 2 angry
    AetSlot slots[5];
    int32_t slot_state[5];
};

struct CommBalloon {
    int32_t active;
    int32_t speaker;
    int32_t index;
    int32_t countdown;
    int32_t value;
};

struct HudFeedWork {
    bool ready;                  // the feed display has set the logs up
    HudLog logs[3];
    NoticeRecord ring[3];
    int32_t write_index;
    AetObj* medal;
    uint32_t medal_flags;        // bit 0 draw, bit 1 advance
    AetSlot background[2];       // behind the event log and the chat log
    float background_alpha[2];
    RadioChannel radio[2];
    CentreAnnouncement announcement;
    CommBalloon balloon;
    int32_t voice_busy;          // frames
    uint8_t event_chars[2];      // the characters of received event forms ('*' and '+')
};

HudFeedWork& hud_feed_work();

// The avatar of a pool key drawn at a node, `size` pixels wide before the node's own scale
// (false when the pool holds no such avatar). The reference the look-up takes is dropped after
// the draw. A pilot's key (0..23) the pool does not hold yet is asked for: the HUD's next
// update makes it (hud_pilot_avatars_update).
bool hud_draw_avatar(struct SprDraw* sprite, int key, float size);
// The battle pilots' avatars the HUD's elements asked for, made under the pilot's key from the
// six avatar items of its entry (a pilot whose items make no avatar, a bot for one, shows the
// first default set of the avatar data); one whose record went or whose items changed is
// given back (and made anew when asked again). Once per HUD update.
void hud_pilot_avatars_update();
// The avatar key of a player record: the player id, or for a record that stands for an enemy
// unit the avatar number of that unit's named-unit slot (-1 while none is ready).
int hud_pilot_avatar_key(int player);
// Gives back every pilot avatar the HUD made (the HUD's end).
void hud_pilot_avatars_release();
// Whether the HUD holds the avatar it made for a pilot (tests).
bool hud_pilot_avatar_held(int player);

// The coloured name of a player id: a player 0..23 (friend or foe colour), an enemy id
// (foe), else nobody (white, no name).
FeedWho hud_feed_who(int player);

bool hud_post_notice(const char* subject, const char* word, int line_arg, int player, int kind, int value,
                     uint32_t flags);
bool hud_post_event_line(const char* text, const char* object_name, int player, int target, int kind, int value);
bool hud_post_chat_line(int speaker, const char* text, int addressee);
// `message` is the chat row of the message (its notice record gives level and order type).
bool hud_post_radio(int32_t message, int speaker, const char* text, int argument, int voice);
// `message` is the announcement's message index (-1 none), read by the display.
bool hud_post_announcement(int speaker, const char* text, int priority, int flag, int voice, int message = -1);
bool hud_request_comm_balloon(int player, void* work, int index, int value);

// The frame-wide HUD opacity (1.0 unless the player or a cut-scene lowers it), 0..1.
float hud_overlay_opacity();
void hud_set_overlay_opacity(float a);

// Sets up the three logs and clears the records (the display's set-up calls it).
void hud_feed_reset();
