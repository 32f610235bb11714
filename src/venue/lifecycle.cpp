// Start-up entry points of the venue file service: the RAM-disk folders and the
// switch of downloaded releases into place before any game data is read.
#include "venue/lifecycle.h"

#include "platform/paths.h"
#include "venue/lfs_store.h"
#include "venue/lfs_sync.h"

namespace {
int32_t g_installed_patch = 0;
}  // namespace

void lfs_set_paths() {
    lfs_set_storage_base(plat_map_path("Y:/ram"));
    lfs_sync_add_target({"patch*", plat_map_path("Y:/patch"), false});
    lfs_sync_add_target({"opt*", plat_map_path("Y:/opt"), true});
}

int lfs_apply_pending() {
    lfs_sync_apply_releases();
    g_installed_patch = lfs_sync_installed_version();
    return 0;
}

int32_t lfs_installed_patch_version() { return g_installed_patch; }
