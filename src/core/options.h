// Command-line options: fill the launch block, the debug flags and the log settings.
#pragma once
#include <string>

void scan_image_option(int argc, char** argv);
// "-pK": this process is cabinet K (1..200) of several on one machine; looked for before
// the storage root and the board are first used (platform/cabinet.h). False (and *why)
// for a "-p" argument that is not a cabinet number in range: the program refuses to start.
bool scan_cabinet_option(int argc, char** argv, std::string* why);
// Returns normally; "-help" prints the usage text and ends the process with exit code 1.
void parse_command_line(int argc, char** argv);
// Chooses a screen mode from the cabinet's monitor setting (0..7) when none was given.
void auto_screen_mode(int monitor_setting);
void print_usage(const char* program);
