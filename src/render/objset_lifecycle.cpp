// Start-up, frame and teardown entry points of object sets and object drawing.
#include "render/lifecycle.h"
#include "render/objdraw.h"
#include "render/objset.h"

void objset_db_load() { objset_init(); }
void objset_db_free() { objset_term(); }

void objdraw_frame_begin() {
    objset_step();
    objdraw_reset();
}

// Deferred draws are merged and join the main lists before the frame swap hands them over.
void objdraw_frame_end() { objdraw_flush_deferred(); }
