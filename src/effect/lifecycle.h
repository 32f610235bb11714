// Entry points of the effects and particles module that the teardown calls.
#pragma once

void particles_free();
