// The network service's imports: a program without the battle and customise.
#include "netservice/netservice_imports.h"

namespace {
bool no_round(NuplRoundResult*) { return false; }
void nothing_to_clear() {}
bool no_item_row(uint16_t, uint16_t*, uint16_t*, int8_t*) { return false; }
bool nothing_owned(const void*, uint16_t) { return false; }
void no_ownership(uint16_t, bool, uint8_t*) {}
bool no_closing_request(int32_t) { return false; }
}  // namespace

const NetserviceImports& netservice_imports_defaults() {
    static const NetserviceImports t = {no_round, nothing_to_clear, no_item_row, nothing_owned, nothing_owned, no_ownership,
                                          no_closing_request};
    return t;
}

NetserviceImports& netservice_imports() {
    static NetserviceImports t = netservice_imports_defaults();
    return t;
}
