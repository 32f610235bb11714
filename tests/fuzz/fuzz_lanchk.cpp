// Fuzz target: the LAN checker's query handling (filters, argument parsing, commands)
// with this process as the cabinet (its reboot only counting), and the probe tool's
// host-text parser.
#include <cstdint>
#include <string>

#include "gamenet/gamenet_imports.h"
#include "gamenet/lanchk.h"
#include "gamenet/udpprobe.h"

namespace {
int g_reboots = 0;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The cabinet's reboot only counts here; quit sets the launch block's flag and the
    // install finds no install set up.
    gamenet_imports().reboot = [] { ++g_reboots; };
    uint8_t answer[LANCHK_ANSWER_BYTES];
    lanchk_handle_query(data, size, 0x7F000001, 0x7F000001, answer);
    std::string text(reinterpret_cast<const char*>(data), size < 64 ? size : 64);
    uint32_t addr = 0;
    uint16_t port = 0;
    udpprobe_parse_host(text.c_str(), &addr, &port);
    return 0;
}
