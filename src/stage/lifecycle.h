// Entry points of the stages and scenes module that the start-up, the frame step and the
// teardown call.
#pragma once

void scnenv_init();
void light_effects_step(int arg);
void light_effects_task_open();
void scene_env_task_open();
