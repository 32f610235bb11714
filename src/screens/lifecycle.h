// Start-up and teardown of the screens module.
#pragma once

void screens_init();      // the built-in entry modes and no sub screens
void screens_release();   // the free-information window, if a screen left it set up
