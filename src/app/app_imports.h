// Start-up's imports check: after start-up every entry of every imports table is
// compared with its real function (the installs are the start-up table's, core/startup.h).
#pragma once

// Logs the figures ("qvd: imports: T tables, E entries, R real") and every entry that
// is not its real function; true when all are.
bool app_imports_check();
