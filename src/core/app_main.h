// Process entry of the game: start-up, the main loop and the ordered teardown.
#pragma once

int app_main(int argc, char** argv);

// The bounded run for tests and CI: QVD_MAX_FRAMES=N in the environment asks for
// the ordinary quit path after N frames (0 or unset: run until stopped).
long app_max_frames_from_env();
