// The GL utility toolkit's two fixed bitmap fonts (9 x 15 and 8 x 13). They draw with
// glBitmap in whatever context is current, but the toolkit must be initialised first, and
// that opens its own connection to the X display. Without one (the offscreen driver, or a
// display that is not X) the fonts are unavailable and draw nothing.
#pragma once

enum PlatBitmapFont { PLAT_BITMAP_9X15 = 0, PLAT_BITMAP_8X13 = 1 };

// Initialises the toolkit once, on first use, after the window is open. False when the
// fonts cannot draw here.
bool plat_bitmap_font_ready();
// One character at the current raster position (advancing it); nothing when the fonts are
// unavailable, the font is unknown or the code is outside 0..255.
void plat_bitmap_font_char(int font, int code);
