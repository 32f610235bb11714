// The sub-monitor's background movie as the movie task has it: the task runs a looping
// request (the file is not in the test root, so the movie itself ends at once) that no stop
// has released.
#pragma once
#include "sound/movie_task.h"

inline bool background_movie() {
    const MovieWork* m = movie_work();
    return m && m->loop && m->state != MOVIE_T_IDLE;
}
