// The marked-up lines of the notice feed, the event log and the chat log. The HUD text
// printer reads ESC "c#0x%08x" (ARGB colour), ESC "?-1" GS (start an emphasised run) and
// ESC "?0" GS (end it). Names and texts from outside (pilot and object names, chat, event
// texts) are cleaned first: control bytes and broken UTF-8 are dropped and they are cut
// at a character boundary to their 128-byte field, so no outside string can change a
// colour or open a run. Every line fits its 256-byte buffer with its runs closed.
// Pure functions; any thread.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int FEED_LINE = 256;   // bytes of a composed line, the terminator included
constexpr int FEED_FIELD = 128;  // bytes of an outside name or text, the terminator included

enum : uint32_t {
    FEED_FRIEND = 0xFF00DEFFu,
    FEED_FOE = 0xFFFF4646u,
    FEED_NOBODY = 0xFFFFFFFFu,
    FEED_NOTICE = 0xFFCDFE46u,
    FEED_ADDRESSED = 0xFFFFFF00u,
    FEED_MEDAL_TEXT = 0xFF000000u,
};

// Notice flag bits.
enum : uint32_t {
    NOTICE_NAME = 0x0001,
    NOTICE_BATTLE = 0x0002,
    NOTICE_CAPTURE = 0x0004,
    NOTICE_SUPPORT = 0x0008,
    NOTICE_VALUE = 0x0010,
    NOTICE_POSITIVE = 0x0080,
    NOTICE_NEGATIVE = 0x0100,
    NOTICE_COPPER = 0x0200,
    NOTICE_SILVER = 0x0400,
    NOTICE_GOLD = 0x0800,
    NOTICE_GREEN = 0x1000,
    NOTICE_MEDALS = 0x1E00,
    NOTICE_SUBJECT_FRIEND = 0x4000,
    NOTICE_SUBJECT_FOE = 0x8000,
    NOTICE_NP = 1u << 19,
};

// A coloured name of a line: shown false prints nothing where a name was asked for.
struct FeedWho {
    const char* name = "";
    uint32_t colour = FEED_NOBODY;
    bool shown = true;
};

// Copies `in` into out[size] dropping control bytes (below 0x20 and 0x7F) and broken or
// overlong UTF-8, cut before the character that would not fit. Returns the length.
int feed_clean_text(char* out, const char* in, int size);
// Copies at most size - 1 bytes of `in` (markup kept), cut at a character boundary.
int feed_copy_cut(char* out, const char* in, int size);

// The notice text by its flags: the name form (NOTICE_NAME), the subject form (subject
// not null), else the notice word alone (black under a medal).
int feed_compose_notice(char out[FEED_LINE], const FeedWho& player, const char* subject, const char* word,
                        uint32_t flags);
// An event-log line by kind: 1 text; 2 actor, text, target; 3 actor and object name in the
// foe colour around the text; 4 object (its colour in `object`), text, actor, or without an
// object name text and actor; others actor and text. Returns 0 (an empty line) when the
// kind-4 object has no colour (object.shown false).
int feed_compose_event(char out[FEED_LINE], int kind, const char* text, const char* object_name,
                       const FeedWho& actor, const FeedWho& target, const FeedWho& object);
// A chat-log line: the speaker's coloured name, ":" and the text; addressed to one player
// the ":" and the text are in FEED_ADDRESSED.
int feed_compose_chat(char out[FEED_LINE], const FeedWho& speaker, const char* text, bool addressed);
// The event character of a received event form's text (its payload bytes, n of them, not
// necessarily terminated): a text starting with '*' names slot 0, '+' slot 1; the
// character after the marker is taken only when the text goes on past it. Returns the
// slot, or -1 (ch untouched).
int feed_event_form_char(const uint8_t* text, size_t n, uint8_t* ch);

// The points shown after a notice with NOTICE_VALUE: "[戦闘  %+2dpt]" (0x02), "[占拠  %+2dpt]"
// (0x04), "[貢献  %+2dpt]" (0x08), " %+2dnp" (bit 19), each that is set, in that order.
int feed_compose_value(char out[FEED_LINE], uint32_t flags, int value);
