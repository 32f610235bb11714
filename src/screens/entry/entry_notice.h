// The card entry's notices: the texts by notice code, the text callbacks the notice
// windows print with, and the check of a player name against the NG-word list (with the
// maker's tag, which only a name from the maker may begin with). Main thread only.
#pragma once
#include <cstdint>
#include <string>

struct SprDraw;

constexpr int ENTRY_NOTICE_LAST = 20;
extern const char* const kEntryMakerTag;  // "【ザーン】"

const char* entry_notice_text(int32_t code);  // null above 20 and below 0

// Text callbacks: each prints at the window's priority and position (the context) in
// black at 16 x 16.
// The printer set up for a window's text callback at the box's place, priority and colour,
// in the layout node's font at `size`; entry_text_end puts the priority back.
void entry_text_begin(const SprDraw* box, float size);
void entry_text_end();
bool entry_txt_print(const char* text, const SprDraw* ctx);
bool entry_txt_notice(const SprDraw* ctx, int32_t code);
bool entry_txt_plain(const SprDraw* ctx, const char* text);
bool entry_txt_server_message(const SprDraw* ctx);
bool entry_txt_version_up(const SprDraw* ctx);
// The version-up's list notices (kinds 4 aim-chip refund, 5 owned refund, 6 grant): the
// head in black (the refund's cap line in red), then the list's lines.
bool entry_txt_list(const SprDraw* ctx, int kind, const char* lines);
// The three list notices in the popup's callback form; the user value is the list's lines.
void entry_txt_aim_refund(SprDraw* box, uintptr_t lines);
void entry_txt_owned_refund(SprDraw* box, uintptr_t lines);
void entry_txt_grant(SprDraw* box, uintptr_t lines);
// The same in the popup's callback form (value: the code, or the text's address).
void entry_popup_notice(SprDraw* box, uintptr_t code);
void entry_popup_plain(SprDraw* box, uintptr_t text);
void entry_popup_server_message(SprDraw* box, uintptr_t);
void entry_popup_version_up(SprDraw* box, uintptr_t);
constexpr int ENTRY_SERVER_MESSAGE_MAX = 396;
// The current player's server message: its number (0: none) and text. The card-information
// answer our title-server codec reads carries no message, so nothing in the program sets one
// yet; the card check and the notice text read it here.
void entry_server_message_set(int number, const char* text);
int entry_server_message(std::string& text);

// The offending word of a name ("" when accepted). A name may begin with the maker's tag
// (then accepted_tag_out, when given, receives its normalised form and the rest of the
// name is checked); the tag anywhere else is refused like any NG word.
std::string entry_name_check(std::string* accepted_tag_out, const char* name);
bool entry_name_has_ng_word(const char* name);
// A name a player types: the maker's tag is refused at its start too.
std::string entry_name_check_typed(const char* name);
// The name with its first NG word replaced by one "＊" per UTF-16 character.
std::string entry_mask_ng_word(const char* name);
