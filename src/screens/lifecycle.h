// Teardown of the screens module.
#pragma once

void screens_release();   // the free-information window, if a screen left it set up
