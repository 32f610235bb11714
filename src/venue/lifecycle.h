// Entry points of the venue file service and downloads module that the start-up calls.
#pragma once

void lfs_set_paths();
int lfs_apply_pending();
