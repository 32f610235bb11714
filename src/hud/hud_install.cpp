// Start-up: the HUD's imports from the front end.
#include "hud/hud_imports.h"

#include "attract/autoscene.h"
#include "attract/tutorial.h"
#include "screens/gameseq/sortie.h"

namespace {
int tutorial_step() {
    const TutorialWork* w = tutorial_work();
    return w ? w->step : -1;
}
int tutorial_phase() {
    const TutorialWork* w = tutorial_work();
    return w ? w->phase : -1;
}
}  // namespace

void hud_install() {
    HudImports& t = hud_imports();
    t.sortie_screen_open = sortie_screen_is_open;
    t.cutscene_playing = autoscene_is_playing;
    t.tutorial_note = tutorial_note_event;
    t.tutorial_step = tutorial_step;
    t.tutorial_phase = tutorial_phase;
}
