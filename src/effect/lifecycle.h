// Entry points of the effects and particles module that the start-up, the frame step and
// the teardown call. Not built yet: they do nothing until the module lands.
#pragma once

void particles_free();
