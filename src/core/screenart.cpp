#include "core/screenart.h"

namespace {
ScreenArtLinks g_links;
}

void screen_art_install(const ScreenArtLinks& links) { g_links = links; }
const ScreenArtLinks& screen_art() { return g_links; }
