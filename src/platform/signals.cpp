#include "platform/signals.h"

#include <atomic>
#include <csignal>

namespace {
std::atomic<int> g_signal{0};

extern "C" void on_quit_signal(int sig) { g_signal.store(sig); }
}  // namespace

void plat_install_quit_signals() {
    struct sigaction sa {};
    sa.sa_handler = on_quit_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

bool plat_quit_signalled() { return g_signal.load() != 0; }
int plat_quit_signal() { return g_signal.load(); }
void plat_clear_quit_signal() { g_signal.store(0); }
