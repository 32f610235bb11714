// The spine of the process: entry, launch set-up, subsystem initialisation, the
// start-up task set, the main loop with the frame step, and the ordered teardown.
#pragma once
#include <cstdint>

int app_main(int argc, char** argv);
void app_run(int argc, char** argv);
void app_launch_setup(int argc, char** argv);
bool app_init_subsystems();   // false when mandatory data could not be read
void app_open_tasks();
[[noreturn]] void dest_application();
void app_on_signal(int sig);
void app_system_step(void* work);
void app_request_test_mode();
// hhmm < 0 clears; now_hhmm is the network service's server time (negative: none yet).
bool app_set_closing_override(int hhmm, int now_hhmm);
int app_closing_override_remaining();

// The loop.
void main_loop();
void frame_step();
void app_frame_core();
void check_quit_request();

// The bounded run for tests and CI: QVD_MAX_FRAMES=N in the environment asks for
// the ordinary quit path after N frames (0 or unset: run until stopped).
long app_max_frames_from_env();

