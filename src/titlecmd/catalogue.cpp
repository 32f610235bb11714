// The catalogue of the command classes, from the registry: enum, names and a factory per class.
#include "titlecmd/netdata_commands.h"

namespace {
template <class T> I_NetDataCmd* make() { return new T; }
#define QVD_CATALOGUE_ROW(E, Name, stem, Kind)                                             \
    {NetData##Name##Kind::kEnum, NetData##Name##Kind::kClassName, NetData##Name##Kind::kCommandName, \
     &make<NetData##Name##Kind>},
const NetDataCatalogueEntry kCatalogue[] = {NETDATA_COMMANDS(QVD_CATALOGUE_ROW)};
#undef QVD_CATALOGUE_ROW
}  // namespace

const NetDataCatalogueEntry* netdata_catalogue(int* count) {
    if (count) *count = int(sizeof kCatalogue / sizeof kCatalogue[0]);
    return kCatalogue;
}
