// The game window: opened by the start-up table's first row, closed by its last teardown.
#pragma once

void create_gl_window();
void destroy_gl_window();
