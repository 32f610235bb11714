// The commands of play start, mode entry and play end.
#include "titlecmd/cmd_engine.h"
#include "titlecmd/netdata_commands.h"

QVD_NETDATA_DEFINE(NetDataStartRequest)
QVD_NETDATA_DEFINE(NetDataStartResponse)
QVD_NETDATA_DEFINE(NetDataEndRequest)
QVD_NETDATA_DEFINE(NetDataEndResponse)
QVD_NETDATA_DEFINE(NetDataModeinRequest)
