// The client game setting: task "GMST", run by every cabinet of a room between the
// lobby (or matching) and the loading of the battle. It follows the game server's
// modes, shows the map vote, team selection and entry wait screens, collects the forms
// the battle needs and tells the game-mode control where to go. Main thread only.
#pragma once
#include <string>
#include <vector>

struct TaskInfo;

// Opens the task (task id 80, tag "GMST", priority 6); null when no record is free.
TaskInfo* game_setting_open();
bool game_setting_running();

// The screens' names as an input script's wait-mode sees them when each starts to show
// ("game setting map vote", "game setting team selection", "game setting entry wait").
std::vector<std::string> game_setting_script_waits();
