// The wave ranking panel of free-for-all battles (kind 5): the top three pilots with their
// plates, a wave plate and flash while a pilot's wave value is 0.8 or more, a momentum
// plate, and a looping sound while any of them rides the wave. Main thread only.
#pragma once
#include <cstdint>
#include <string>

#include "ui2d/aet_obj.h"

struct BattleHudWork;

constexpr uint32_t WAVE_RANK_LAYOUT = 0x20002;
constexpr int32_t WAVE_RANK_CUE = 66982;

// A ranked pilot as the panel shows it: the player (-1 none, -2 the own), its wave value and
// momentum from the record, its side (0 friend, 1 enemy, -1 no pilot).
struct WavePilot {
    int32_t player = -1;
    float wave = 0;
    int32_t momentum = 0;
    int32_t side = -1;
};
// The top three of the all-players ranking, read from the scores and the player records.
void wave_rank_read(WavePilot out[3]);

struct WaveRow {
    int32_t player = -1;
    float wave = 0;
    int32_t momentum = 0;
    AetObj* slots[4] = {};  // wave plate, pilot plate, flash, momentum plate
    int32_t side = -1;
    int32_t shown_momentum = 0;
    int32_t named = -1;  // the player the plate's node callbacks were attached for
};
struct WaveRank {
    AetObj* base = nullptr;
    WaveRow rows[3];
    int sound = -1;
};
WaveRank& wave_rank();

void wave_rank_setup(BattleHudWork* w);
void wave_rank_update(BattleHudWork* w);  // reads the pilots, then shows them
void wave_rank_show(BattleHudWork* w, const WavePilot pilots[3]);
void wave_rank_release(BattleHudWork* w);
void wave_rank_draw(BattleHudWork* w);
// The small NP text: ':' glyphs filling up to three characters, then the count (0..999).
std::string wave_rank_np_text(int np);
// The rank icon sprite of a rank byte (clamped to 0..2).
uint32_t wave_rank_icon(int rank_byte);

// Node callbacks; the user value is the player (-2 the own player).
struct SprDraw;
bool wave_rank_draw_rank(SprDraw* sprite, uintptr_t player);
bool wave_rank_draw_np(SprDraw* sprite, uintptr_t player);
bool wave_rank_draw_np_large(SprDraw* sprite, uintptr_t player);
bool wave_rank_draw_name(SprDraw* sprite, uintptr_t player);
bool wave_rank_draw_avatar(SprDraw* sprite, uintptr_t player);
