// Entry points of the venue file service and downloads module that the start-up calls.
#pragma once
#include <cstdint>

void lfs_set_paths();
int lfs_apply_pending();
// The installed patch data version as the launch found it (after its release switch):
// the live patch folder's version, 0 without patch data or before the launch read it.
int32_t lfs_installed_patch_version();
