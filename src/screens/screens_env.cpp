// The screens' shorthands over their neighbours.
#include "screens/screens_env.h"

#include "screens/screens_imports.h"
#include "sound/movie_task.h"
#include "sound/sound.h"
#include "ui2d/touch.h"

void scr_se(int32_t cue) { snd_se_request(cue, 1.0f, 2, 0, 0); }

void scr_touch_menu_input(bool) {}

bool scr_voice_muted() { return snd_voices_muted(); }

bool scr_region_pressed(const TouchRegion* region) { return region && (region->state & TOUCH_PRESSED); }

void scr_movie_start() {
    movie_task_create();
    movie_play(6, true, true);
    movie_set_layer(7.0f);
}

// Undoes scr_movie_start in reverse: the movie stops while its task still exists, then the task
// ends.
void scr_movie_stop() {
    movie_stop();
    movie_task_end();
}

// The table is read on each call, so a replaced clock takes effect at once. Unsigned subtraction
// of two readings survives one wrap.
uint32_t scr_now_usec() { return screens_imports().now_usec(); }
std::tm scr_local_time() { return screens_imports().local_time(); }
