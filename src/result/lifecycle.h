// Entry points of the results that the start-up calls.
#pragma once

// The results' links to the rule and the co-operative battle.
void result_install();
