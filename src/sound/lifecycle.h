// Entry points of the sound and movies module that the start-up, the frame step and
// the teardown call.
#pragma once

void snd_init();
void snd_exit();
void adx_exit();
void snd_task_create();
// The movie player's output link to the sprite layer.
void sound_install();
