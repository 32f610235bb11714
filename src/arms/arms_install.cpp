// Start-up: the weapon code's imports from the cut-scene player.
#include "arms/arms_imports.h"
#include "attract/autoscene.h"

void arms_install() {
    ArmsImports& i = arms_imports();
    i.cutscene_playing = autoscene_is_playing;
    i.field_objects_visible = autoscene_objects_visible;
}
