// The 2D art the system-mode screens draw: sprite and layout banks, one full-screen
// sprite and layout animations. Installed at start-up by the 2D module; the default loads
// nothing and draws nothing, and its animations count as absent.
#pragma once
#include <cstdint>

struct ScreenArtLinks {
    void (*sprite_bank)(int bank, bool load) = nullptr;
    void (*layout_bank)(int bank, bool load) = nullptr;
    // Sprite `index` of `bank` centred on the screen.
    void (*screen_sprite)(int bank, int index) = nullptr;
    // A layout animation: null when it cannot be made.
    void* (*anim_open)(uint32_t layout_id, float priority) = nullptr;
    void (*anim_update)(void* anim) = nullptr;
    bool (*anim_finished)(void* anim) = nullptr;
    void (*anim_draw)(void* anim) = nullptr;
    void (*anim_close)(void* anim) = nullptr;
};

void screen_art_install(const ScreenArtLinks& links);  // a default-constructed record restores the default
const ScreenArtLinks& screen_art();
