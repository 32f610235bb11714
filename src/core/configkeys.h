// The configuration file's keys applied to the launch block, the log and the
// debug flags, right after the file has been loaded into the store.
#pragma once

void apply_config_keys();
