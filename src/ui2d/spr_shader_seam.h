// The shader table's sprite family, reached through a seam until it is wired: sprite
// program 1 begins family 18 with key 26 and ends it after the quad. The default does
// nothing, which leaves fixed function.
#pragma once

struct SpriteShaderIF {
    virtual ~SpriteShaderIF() = default;
    virtual bool begin_with_key(int family, int key) { (void)family; (void)key; return false; }
    virtual void end() { }
};

void spr_set_shader_seam(SpriteShaderIF* seam);  // null restores the default
SpriteShaderIF& spr_shader_seam();
