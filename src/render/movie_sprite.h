// The movie's picture on screen: two sets of a luma texture (L8) and a chroma texture
// (L8A8: U in luminance, V in alpha), filled from the decoded planes on the main thread
// and drawn as one sprite whose program turns the two into colour.
// The movie task reaches these through its imports (sound_imports.h).
#pragma once
#include <cstdint>

struct Texture;

// Creates the two texture sets (a second call replaces the first's); releases them.
void movie_sprite_create_textures();
void movie_sprite_release_textures();
// Uploads a picked frame's planes (luma 1024 x 600, chroma 512 x 300 U/V pairs) into set 0
// or 1; queues set's sprite on a 2D layer. Out-of-range sets and missing textures do nothing.
// While the render thread runs, the main thread's upload is kept for the frame hand-off
// (the latest per frame): the planes must stay until then or until the textures' release.
void movie_sprite_upload(int set, const uint8_t* luma, const uint8_t* chroma);
// The frame hand-off (main thread, render thread idle): the kept upload goes to its set.
void movie_sprite_frame_swap();
void movie_sprite_draw(int set, int layer);
// The texture of a set (0 or 1): luma or chroma; null before creation. For tests.
const Texture* movie_sprite_texture(int set, bool chroma);
