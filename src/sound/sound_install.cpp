// Start-up: the movie player's frames go to the sprite layer above it.
#include "sound/movie_task.h"
#include "sound/lifecycle.h"
#include "ui2d/movie_sprite.h"

void sound_install() {
    movie_set_output_seam(movie_sprite_output());  // movie frames into textures, drawn as a sprite
}
