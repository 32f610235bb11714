// Start-up: the effects' imports from the cut-scene player.
#include "attract/autoscene.h"
#include "effect/effect_imports.h"

void effect_install() {
    EffectImports& i = effect_imports();
    i.cutscene_playing = autoscene_is_playing;
    i.actor_matrix = autoscene_get_actor_matrix;
}
