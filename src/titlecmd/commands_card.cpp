// The commands of card information, card data, web-service entry, reissue, unlock, purchases and friends.
#include "titlecmd/cmd_engine.h"
#include "titlecmd/netdata_commands.h"

QVD_NETDATA_DEFINE(NetDataCardinfoRequest)
QVD_NETDATA_DEFINE(NetDataCardinfoResponse)
QVD_NETDATA_DEFINE(NetDataNetentryRequest)
QVD_NETDATA_DEFINE(NetDataNetentryResponse)
QVD_NETDATA_DEFINE(NetDataCarddataRequest)
QVD_NETDATA_DEFINE(NetDataCarddataResponse)
QVD_NETDATA_DEFINE(NetDataReissuedRequest)
QVD_NETDATA_DEFINE(NetDataReissuedResponse)
QVD_NETDATA_DEFINE(NetDataPurchaceRequest)
QVD_NETDATA_DEFINE(NetDataPurchaceResponse)
QVD_NETDATA_DEFINE(NetDataUnlockRequest)
QVD_NETDATA_DEFINE(NetDataUnlockResponse)
QVD_NETDATA_DEFINE(NetDataFriendRequest)
QVD_NETDATA_DEFINE(NetDataFriendResponse)
