// The erasing behind the test menu's HDD DATA CLEAR and BACKUP DATA CLEAR pages.
// Both report COMPLETED only when every delete and write succeeded; otherwise
// FAILED with the first error, which the page shows. Main thread only.
#pragma once
#include <string>
#include <vector>

// One folder of the HDD clear: its game path, what was removed in it and whether
// anything of it could not be removed (or was refused).
struct DataClearFolder {
    std::string path;
    int removed = 0;
    bool failed = false;
};

struct DataClearResult {
    bool completed = true;
    std::string first_error;   // empty when completed
    int errors = 0;            // every error, the first included
    int removed = 0;           // files, links and folders removed (HDD clear)
    std::vector<DataClearFolder> folders;   // the HDD clear's folders in order
};

// YES (CLEAR) (all == false): the RAM folder and the log folder; YES (HDD ALL
// CLEAR) (all == true): also the patch and the optional data folders. Each
// folder is resolved under the storage root and walked by descriptor without
// following a link; a folder that would leave the root is refused. The log file
// is closed first and the RAM folder's "tmp" made again afterwards.
DataClearResult hdd_data_clear(bool all);

// Clears the coin and credit counters (stored into the board's system data again
// when the cabinet is in test mode), resets the SRAM backup records and the
// serial-port word of the game assignments, and commits. Assignments otherwise,
// start-up mode, calibrations, the close schedule and the player-save region stay.
DataClearResult backup_data_clear();
