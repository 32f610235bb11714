// The debug text list's two ends (the render thread draws last frame's list; the frame
// swap hands the buffers over) and the debug folder that debug tools read and write in.
#pragma once
#include <cstdio>

// Sets the console's buffers up, printing in outline font 10 at 12 x 12 like the test
// menu (its lines are drawn at once on the render thread).
void dbg_text_init();
void dbg_text_draw();  // render thread, once per frame in the 2D pass
void dbg_text_swap();  // at the frame swap, render thread idle

// The debug folder. The process's working directory is never changed (other threads
// open relative paths): entering opens the folder and keeps its descriptor, files are
// opened beneath it. Entering nests; leaving the outermost use closes it.
int dbg_dir_enter();  // 0
void dbg_dir_leave();
int dbg_dir_depth();
// Opens `name` inside the debug folder (must be entered); null for a name that is
// absolute, has ".." or "\\", or cannot be opened. Modes as fopen's "r", "w", "a".
FILE* dbg_dir_fopen(const char* name, const char* mode);
// Creates every folder along `path` (a drive prefix "X:" is skipped); true when each
// exists afterwards.
bool dbg_make_dirs(const char* path);
