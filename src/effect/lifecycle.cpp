// Teardown of the effects module at program end: the held particle file (the effect
// manager's exit has shut the particle system down already when its task ran).
#include "effect/lifecycle.h"

#include "effect/particle.h"
#include "effect/particle_file.h"

void particles_free() {
    if (particle_system_ready()) particle_system_exit();
    particle_file_free();
}
