// The render side's draw of a particle batch queued through the object drawing
// (the model layer's effect_draw import).
#pragma once

#include <cstdint>

struct ObjEffectBatch;
void particle_effect_draw(const ObjEffectBatch* batch, const ObjEffectBatch* before);

// Pre- and post-draw callbacks of refraction objects (render thread): the object's colour
// bytes become the overlay colour at strength -1800; the end puts the colour mask back.
void particle_refraction_begin(const uint8_t colour[4]);
void particle_refraction_end();
