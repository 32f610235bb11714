// Entry points of the weapons and bullets module that the start-up calls.
#pragma once

void arms_table_load();
