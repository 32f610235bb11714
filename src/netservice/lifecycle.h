// Entry points of the network-service client and title-server sessions module that the start-up, the frame step and
// the teardown call.
#pragma once

void netservice_install();  // the network service's imports and the upload session's access codes

void ngword_init();
void pause_state_reset();
void pause_task_open();
void step_pause_update();
void net_upload_ctrl_task_open();
void net_upload_session_task_open();
