// Start-up entry points of the venue file service: the RAM-disk folders and the
// switch of downloaded releases into place before any game data is read.
#include "venue/lifecycle.h"

#include "platform/paths.h"
#include "venue/lfs_store.h"
#include "venue/lfs_sync.h"

void lfs_set_paths() {
    lfs_set_storage_base(plat_map_path("Y:/ram"));
    lfs_sync_add_target({"patch*", plat_map_path("Y:/patch"), false});
    lfs_sync_add_target({"opt*", plat_map_path("Y:/opt"), true});
}

int lfs_apply_pending() {
    lfs_sync_apply_releases();
    return 0;
}
