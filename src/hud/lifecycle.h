// Entry points of the battle HUD and overlays module that the start-up, the frame step and
// the teardown call.
#pragma once

void game_clock_init();
void game_clock_step();
void msg_db_init();
void msg_db_clear();
void hud_idle_task_open();
void touch_panel_task_open();
void info_overlay_task_open();
void wipe_task_open();
void closing_notice_task_open();
void popup_task_open();
