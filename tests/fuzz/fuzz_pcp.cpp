// PCP messages from the local processes are untrusted: the decoder must never
// crash, and what it accepts must survive a re-encode unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kulib/pcp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PcpMessage m;
    size_t used = 0;
    const char* p = reinterpret_cast<const char*>(data);
    if (pcp_decode(p, size, &m, &used) != PcpParse::Complete) return 0;
    if (used > size) std::abort();
    std::string again = pcp_encode(m);
    if (again.empty()) return 0;   // a value the writer refuses (e.g. over a limit) is fine
    PcpMessage m2;
    size_t used2 = 0;
    if (pcp_decode(again.data(), again.size(), &m2, &used2) != PcpParse::Complete) std::abort();
    if (m2.command != m.command || m2.response != m.response || m2.params != m.params) std::abort();
    return 0;
}
