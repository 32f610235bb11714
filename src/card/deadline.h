// Deadlines of the venue day that the title server sets: the end of national
// battle reception and the end of data communication, plus the daily maintenance
// time. Each answer is the seconds left (0..86400), or -1 when unknown: never set,
// no server time, or set for another venue day (a stale value is never shown).
// Local time is UTC+9; the closing day turns at 07:00, the maintenance day at 09:00.
#pragma once
#include "card/card_services.h"
#include <cstdint>

enum DeadlineKind { DEADLINE_NATIONAL_END = 0, DEADLINE_DATA_END = 1 };

// The server's deadline as seconds since 1970 (UTC); 0 or less clears it.
void closing_set_server_deadline(int kind, int64_t end_utc);
int closing_seconds_to_national_end_at(int64_t now);
int closing_seconds_to_data_end_at(int64_t now);
int closing_seconds_to_maintenance_at(int64_t now);
// The same at the server time (-1 while the server time was never set).
int closing_seconds_to_maintenance();
