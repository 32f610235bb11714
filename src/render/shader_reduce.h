// Fragment programs without the terms that leave every pixel as it is. The family texts mark
// the receiving and fog steps as blocks ("#[name" .. "#]name", comments to the driver); while
// the environment rows those steps read make their factor exactly 1 (a density of 0, a fade
// plane that saturates to 1, a fog of alpha 0), the program is bound without them. A software
// rasteriser runs every instruction of a program for every fragment, unused samples included.
// Render thread; the rows are the ones program_env_set keeps for this thread's context.
#pragma once
#include <string>

enum ShaderBlock : unsigned {
    SHADER_BLOCK_SHADOW1 = 1u,    // shadow group 1's look-up and its factor
    SHADER_BLOCK_SHADOWS = 2u,    // both groups and the multiply by their product
    SHADER_BLOCK_PROJECTOR = 4u,  // the light projector's look-up and mix
    SHADER_BLOCK_FOG = 8u,        // linear fog toward env 11
};

// The blocks whose factor the kept rows make exactly 1; 0 while a row is unknown.
unsigned shader_reduce_idle_blocks();
// The blocks a program text marks.
unsigned shader_reduce_blocks_of(const std::string& text);
// The text without the blocks of `drop` (a block inside a dropped one goes with it).
std::string shader_reduce_text(const std::string& text, unsigned drop);
