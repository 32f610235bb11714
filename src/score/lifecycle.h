// Entry points of the scoring module that the start-up calls.
#pragma once

// Restores every score table from its built-in defaults (start-up).
void score_tables_init();
