// Start-up's imports: every subsystem's imports table gets its real functions
// (`<sub>_install()`), and after start-up each entry is checked against them.
#pragma once

void app_imports_install();
// Logs the figures ("qvd: imports: T tables, E entries, R real") and every entry that
// is not its real function; true when all are.
bool app_imports_check();
