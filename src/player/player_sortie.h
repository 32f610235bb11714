// Where this cabinet's pilot enters the battle: the sortie screen gives its choice, the
// robot's placement reads it. Main thread only.
#pragma once

// The sortie screen's choice: the pilot (a record run here, not a bot) enters at a spawn
// spot of the chosen control point, or of any point of its team when that one has none.
// False for any other record.
bool player_sortie_launch(int index, int point, int marker);
// The control point the pilot last chose (-1 none, or not a pilot's record).
int player_sortie_point(int index);
// The control point a record (re)enters at: the one its bot chose to respawn at, else a
// pilot's sortie choice; -1 none.
int player_entry_point(int index);
int player_sortie_marker(int index);
void player_sortie_forget(int index);  // cleared with the player's record
