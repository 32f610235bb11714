// Names of the log levels used by the start-up and main-loop code: bits 0..2 of a
// level are the severity (written when it is at most the log level, 4 by default),
// bit 3 adds the time prefix.
#pragma once

constexpr int LOG_SEV_ERROR = 3;   // a failure
constexpr int LOG_SEV_NOTICE = 4;  // progress, written at the default level
constexpr int LOG_SEV_DETAIL = 5;  // written from log level 5
constexpr int LOG_STAMP = 8;       // the "@%d[%s] " time prefix
