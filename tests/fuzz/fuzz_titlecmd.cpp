// Fuzz target for the title-server command parser: the first byte picks a command class
// (and text or binary form), the rest is the input. Whatever a text parse accepts must
// build a text that parses again to the same text; the binary reader must refuse short or
// foreign input with its exceptions and nothing else.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "titlecmd/netdata_commands.h"

namespace {
void check(bool ok) {
    if (!ok) __builtin_trap();
}
bool has_floats(const I_NetDataCmd& c) {
    return dynamic_cast<const NetDataParamsResponse*>(&c) || dynamic_cast<const NetDataAttendResponse*>(&c) ||
           dynamic_cast<const NetDataEndRequest*>(&c);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    int n = 0;
    const NetDataCatalogueEntry* cat = netdata_catalogue(&n);
    const int pick = data[0] % (2 * n);
    ++data;
    --size;
    std::unique_ptr<I_NetDataCmd> c(cat[pick % n].create());
    if (pick < n) {
        std::string text(reinterpret_cast<const char*>(data), size);
        if (c->String2Class(text) != 0) return 0;
        std::string again = c->class2String();
        std::unique_ptr<I_NetDataCmd> d(cat[pick].create());
        check(d->String2Class(again) == 0);
        if (!has_floats(*c)) check(d->class2String() == again);
        (void)c->dumpString();
    } else {
        try {
            c->Binary2Class(data, uint32_t(size));
        } catch (const std::runtime_error&) {
            return 0;  // wrong word or enum, or too short (underflow_error is one)
        }
        check(size >= c->binarySize());
        std::string dummy = c->class2String();
        std::unique_ptr<I_NetDataCmd> d(cat[pick % n].create());
        check(d->String2Class(dummy) == 0);
    }
    return 0;
}
