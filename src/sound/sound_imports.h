// The sound services' imports. The movie task sits below the renderer and the 2D layer, so
// showing its frames is a lower layer reaching a higher one: creating the two texture sets
// (luma 1024 x 600 L8, chroma 512 x 300 L8A8), uploading a picked frame's planes into a
// set, queueing the luma sprite with its chained chroma texture on a 2D layer, and releasing
// the textures. Defaults are a program without the 2D layer: frames are decoded and picked
// but nothing is shown. Start-up puts the real ones in (sound_install.cpp). Tests replace
// them (tests/support/scoped_imports.h).
#pragma once
#include <cstdint>

struct SoundImports {
    void (*movie_create_textures)();
    void (*movie_upload)(int set, const uint8_t* luma, const uint8_t* chroma);
    void (*movie_draw)(int set, int layer);
    void (*movie_release_textures)();
};
SoundImports& sound_imports();
const SoundImports& sound_imports_defaults();

// Start-up: the check of each entry (sound_install.cpp).
class ImportsRows;
void sound_imports_check(ImportsRows& rows);
