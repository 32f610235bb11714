// The one wiring place: every seam, hook and link between the modules is pointed at
// its provider here, once, before the log folder opens and before the first task.
// A seam whose owner is not built keeps its default (docs/seams.md lists each seam,
// its default and the subsystem that will own it); when an owner lands, its install
// is one line here.
#pragma once

void wiring_install();

// The battle's robots (arms, bullets, control points, bots, the player task) and this
// cabinet's pilot entered; GAME_START's battle tasks end with it.
void open_battle_robots();
