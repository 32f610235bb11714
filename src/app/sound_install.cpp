// Start-up: the sound services' imports; the movie player's frames go to the sprite layer
// above it.
#include "base/imports_rows.h"
#include "sound/lifecycle.h"
#include "sound/sound_imports.h"
#include "render/movie_sprite.h"

namespace {

void rows(ImportsRows& r) {
    SoundImports& t = r.table("sound", sound_imports());
    r.row("movie_create_textures", t.movie_create_textures, movie_sprite_create_textures);
    r.row("movie_upload", t.movie_upload, movie_sprite_upload);
    r.row("movie_draw", t.movie_draw, movie_sprite_draw);
    r.row("movie_release_textures", t.movie_release_textures, movie_sprite_release_textures);
}

}  // namespace

void sound_imports_check(ImportsRows& r) { rows(r); }

void sound_install() {
    ImportsRows r(ImportsRows::kInstall);
    rows(r);
}
