// SIGINT/SIGTERM handling: the handlers only set an atomic flag; the main loop reads
// it and does the network leave and sets the quit flag on the main thread.
#pragma once

void plat_install_quit_signals();
bool plat_quit_signalled();   // a SIGINT or SIGTERM has arrived
int plat_quit_signal();       // the signal number, 0 when none
void plat_clear_quit_signal(); // for tests
// The last resort behind the ordered teardown: once a quit signal has come, the process
// ends within `seconds` whatever it is doing (exit code 1, one line on standard error),
// and a second quit signal ends it at once. Armed once; later calls do nothing.
void plat_arm_quit_deadline(unsigned seconds);
// Names what the process is doing on its way out (a string of static lifetime): the line the
// deadline writes names it, so a teardown that hangs says where.
void plat_note_quit_step(const char* what);
