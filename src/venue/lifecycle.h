// Entry points of the venue file service and downloads module that the start-up, the frame step and
// the teardown call. Not built yet: they do nothing until the module lands.
#pragma once

void lfs_set_paths();
int lfs_apply_pending();
