// Operator commands of the title server that reach the venue file service: entry 1
// empties the venue folders, entry 2 asks the venue server for a new job list.
#pragma once

// Deletes every file below the server's and the client's roots (folders stay).
void lfs_clear_roots();
// Installs entry 1 and, with `server_refresh` set, entry 2 (raising *refresh_flag);
// without it entry 2 is emptied (the command then reports status 0, not run).
void lfs_install_operator_commands(bool server_refresh, volatile bool* refresh_flag);
