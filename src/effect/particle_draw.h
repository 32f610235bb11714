// The render side's draw of a particle batch queued through the object drawing
// (installed as ObjDrawLinks::effect_draw).
#pragma once

struct ObjEffectBatch;
void particle_effect_draw(const ObjEffectBatch* batch, const ObjEffectBatch* before);
