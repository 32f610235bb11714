// Entry points of the weapons and bullets module that the start-up, the frame step and
// the teardown call. Not built yet: they do nothing until the module lands.
#pragma once

void arms_table_load();
