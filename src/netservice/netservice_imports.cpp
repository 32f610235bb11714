// The network service's imports: a program without the battle.
#include "netservice/netservice_imports.h"

namespace {
bool no_round(NuplRoundResult*) { return false; }
void nothing_to_clear() {}
}  // namespace

const NetserviceImports& netservice_imports_defaults() {
    static const NetserviceImports t = {no_round, nothing_to_clear};
    return t;
}

NetserviceImports& netservice_imports() {
    static NetserviceImports t = netservice_imports_defaults();
    return t;
}
