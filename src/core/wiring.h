// The link tables whose install has not moved beside its owner yet (`<sub>_install.cpp`):
// start-up fills them after every row's install of the start-up table (core/startup.h).
// A table left at its default gives its module's neutral answer; docs/architecture.md
// lists the link tables still left, by folder.
#pragma once

void wiring_install();
