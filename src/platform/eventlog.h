// The platform event log: the board's event journal becomes either syslog or a
// plain text file under the storage root. Nothing is written while it is closed.
#pragma once
#include <cstdint>
#include <string>

enum class PlatEventLogSink { File, Syslog };

// Event kinds of the original journal.
constexpr int kPlatEventSuccess = 0;
constexpr int kPlatEventError = 1;
constexpr int kPlatEventWarning = 2;
constexpr int kPlatEventInformation = 3;

// Opens the journal for the named source. File sink: `game_path` (a game path
// such as "Y:/eventlog/qvd.log"; empty: "Y:/eventlog/<source>.log") is appended to.
bool plat_eventlog_open(const char* source, PlatEventLogSink sink, const std::string& game_path = "");
// Opens with the sink named by QVD_EVENTLOG ("syslog", "file"; "off" opens nothing).
bool plat_eventlog_open_default(const char* source);
void plat_eventlog_close();
bool plat_eventlog_is_open();
// One event: kind, category and sequence number as parameters, then the text
// (a trailing line end is dropped). False when closed or when the write fails.
bool plat_eventlog_write(int kind, int category, uint32_t seq, const char* text);
