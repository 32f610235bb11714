// Whether the program runs without a display (no window; the renderer keeps the switch):
// nothing queued would ever be drawn, so the sprite queue drops its records and the text printer lays its strings out
// (the cursor moves as when drawn) without queuing glyphs, and the robot models build no
// draw blocks. Off until the start-up says.
#pragma once

void spr_set_no_display(bool on);
bool spr_no_display();
