// The lobby's and the game setting's notice windows (the start confirmation, the failure
// notices) as HUD popups named by a small handle.
#pragma once

#include <cstdint>

int gs_notice_open(int style, uint32_t flags, float seconds, float priority, const char* text);  // -1: none free
bool gs_notice_timed_out(int handle);  // a gone window counts as timed out
int gs_notice_result(int handle);      // -1: no window
bool gs_notice_closed(int handle);
void gs_notice_pick_default(int handle);
void gs_notice_close(int handle);
