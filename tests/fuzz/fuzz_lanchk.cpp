// Fuzz target: the LAN checker's query handling (filters, argument parsing, commands)
// with a cabinet whose commands only count, and the probe tool's host-text parser.
#include <cstdint>
#include <cstring>
#include <string>

#include "gamenet/lanchk.h"
#include "gamenet/udpprobe.h"

namespace {
int g_commands = 0;
const LanCheckHost kHost = {
    [](uint8_t out[4]) { out[0] = 127, out[1] = 0, out[2] = 0, out[3] = 1; return true; },
    [] { return "5.07.00"; },
    [] { return "1.00.00"; },
    [] { return "ABCD-1234567"; },
    [] { return "WXYZ-7654321"; },
    [] { return int32_t(4321); },
    [] { return int32_t(1); },
    [] { return 1; },
    [] { return 3; },
    [] { return 8; },
    [] { return true; },
    [] { return (g_commands & 1) != 0; },
    [](int) { ++g_commands; return true; },
    [] { ++g_commands; },
    [] { ++g_commands; },
    [](const char* name) { return name && std::strlen(name) < 40; },
    [] { ++g_commands; return true; },
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lanchk_set_host(kHost);
    uint8_t answer[LANCHK_ANSWER_BYTES];
    lanchk_handle_query(data, size, 0x7F000001, 0x7F000001, answer);
    std::string text(reinterpret_cast<const char*>(data), size < 64 ? size : 64);
    uint32_t addr = 0;
    uint16_t port = 0;
    udpprobe_parse_host(text.c_str(), &addr, &port);
    return 0;
}
