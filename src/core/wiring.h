// The one wiring place: every seam, hook and link between the modules is pointed at
// its provider here, once, before the log folder opens and before the first task.
// A table left at its default gives its module's neutral answer; docs/architecture.md
// lists the link tables still left, by folder.
#pragma once

void wiring_install();

// The battle's robots (arms, bullets, control points, bots, the player task) and this
// cabinet's pilot entered; GAME_START's battle tasks end with it.
void open_battle_robots();
