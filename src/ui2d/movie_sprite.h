// The movie's picture on screen: two sets of a luma texture (L8) and a chroma texture
// (L8A8: U in luminance, V in alpha), filled from the decoded planes on the main thread
// and drawn as one sprite whose program turns the two into colour.
#pragma once

struct MovieOutputSeam;
struct Texture;

// The output the movie task uses once start-up installs it.
const MovieOutputSeam& movie_sprite_output();
// The texture of a set (0 or 1): luma or chroma; null before creation. For tests.
const Texture* movie_sprite_texture(int set, bool chroma);
