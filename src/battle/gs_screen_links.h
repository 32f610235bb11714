// The lobby's and the client game setting's screen services, as plain calls to their
// owners: the notice windows (HUD popups), wipes, sound, movie, input and the player's
// profile; the front end's loading screen through the imports (battle_imports.h).
#pragma once
#include <cstdint>

struct AetObj;
struct AvatarInst;
struct SprDraw;
class NetForm_EnterLobbyExt;

namespace gsui {
// Notice windows: open answers a handle (>= 0) or -1 (no window free); a gone window counts
// as timed out and closed.
int popup_open(int style, uint32_t flags, float seconds, float priority, const char* text);
bool popup_timed_out(int popup);
int popup_result(int popup);
bool popup_closed(int popup);
void popup_pick_default(int popup);
void popup_close(int& popup);  // also sets popup to -1
void wipe_start(int kind);
bool wipe_covered();
bool wipe_running();
void cue(uint32_t id);  // volume 1.0, flag word 2
float voice_alone(uint32_t voice);
void voice_stop_all();
void music(int track);
void movie_start(int movie, int layer);
void movie_stop();
void loading_hold();
void loading_release();
void loading_handover();
uint32_t own_clan();
// The map vote's keys of this frame: edges 0x20 (previous) and 0x10 (next) of the system
// panel, and its decide trigger 0x100.
uint32_t input_edges();
// This cabinet's lobby entry from the current player's data (name, avatar, nickname ids,
// ranks, card id, place id, difficulty).
void own_profile(NetForm_EnterLobbyExt& form);
// Layout objects of one named composition. A name the layout does not hold releases the
// slot and answers false (the plain set-up would draw the whole scene instead).
bool setup_comp(uint32_t id, uint32_t flags, AetObj** slot, const char* name, float priority);
bool setup_segment(uint32_t id, uint32_t flags, AetObj** slot, const char* name, const char* start,
                   const char* end, float priority);
bool setup_segment_loop(uint32_t id, uint32_t flags, AetObj** slot, const char* name, const char* start,
                        const char* end, const char* queued_start, const char* queued_end, float priority);
// Wipe of kind 0 started once and polled: true once the screen is covered.
bool wipe_cover(bool& started, int kind = 0);

// A member's avatar in the pool under `key`, from its six part ids (a default set by the key
// when it has none); null when the pool is full. Released with avatar_drop.
AvatarInst* avatar_make(int32_t key, const uint16_t parts[6]);
void avatar_drop(AvatarInst*& avatar);
// Node draws of the member panels: the avatar `px` pixels square from the node's top left;
// the rank picture of a class rank (clamped to 0..45) `px` pixels high; the rank icon of a
// scramble rank; the difficulty word of 0..3 (clamped); a number in the screens' digits.
bool draw_avatar(SprDraw* sprite, const AvatarInst* avatar, float px);
bool draw_rank(SprDraw* sprite, int rank, float px);
bool draw_rank_icon(SprDraw* sprite, int scramble_rank);
bool draw_difficulty(SprDraw* sprite, int difficulty);
bool draw_digits(SprDraw* sprite, int value, const char* format);
}  // namespace gsui
