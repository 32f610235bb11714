// The sound services' imports: a program without the 2D layer.
#include "sound/sound_imports.h"

namespace {
void no_textures() {}
void no_upload(int, const uint8_t*, const uint8_t*) {}
void no_draw(int, int) {}
}  // namespace

const SoundImports& sound_imports_defaults() {
    static const SoundImports t = {no_textures, no_upload, no_draw, no_textures};
    return t;
}

SoundImports& sound_imports() {
    static SoundImports t = sound_imports_defaults();
    return t;
}
