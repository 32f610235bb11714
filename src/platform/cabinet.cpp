// The cabinet number of a shared machine.
#include "platform/cabinet.h"

namespace {
int g_cabinet = 0;
}

void plat_cabinet_set(int k) { g_cabinet = k >= 1 && k <= kPlatMaxCabinet ? k : 0; }
int plat_cabinet() { return g_cabinet; }

std::string plat_cabinet_address() {
    return g_cabinet ? "127.0.0." + std::to_string(10 + g_cabinet) : std::string("127.0.0.1");
}
