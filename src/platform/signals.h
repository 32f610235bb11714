// SIGINT/SIGTERM handling: the handlers only set an atomic flag; the main loop reads
// it and does the network leave and sets the quit flag on the main thread.
#pragma once

void plat_install_quit_signals();
bool plat_quit_signalled();   // a SIGINT or SIGTERM has arrived
int plat_quit_signal();       // the signal number, 0 when none
void plat_clear_quit_signal(); // for tests
