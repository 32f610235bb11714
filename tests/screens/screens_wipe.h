// The real wipe for the screens' tests: its layout bank (the common battle art's) written into
// the suite's root and loaded, and its task opened, so that it covers and uncovers as in the
// game.
#pragma once

void screens_wipe_open();
