// Start-up: the HUD's imports from the front end.
#include "hud/hud_imports.h"

#include "attract/autoscene.h"
#include "screens/gameseq/sortie.h"

void hud_install() {
    HudImports& t = hud_imports();
    t.sortie_screen_open = sortie_screen_is_open;
    t.cutscene_playing = autoscene_is_playing;
}
