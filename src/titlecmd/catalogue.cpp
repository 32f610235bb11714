// The catalogue of the command classes: enum, names and a factory per class.
#include "titlecmd/netdata_commands.h"

namespace {
template <class T> I_NetDataCmd* make() { return new T; }
const NetDataCatalogueEntry kCatalogue[] = {
    {0, "NetDataInitRequest", "init_request", &make<NetDataInitRequest>},
    {1, "NetDataInitResponse", "init_response", &make<NetDataInitResponse>},
    {2, "NetDataAttendRequest", "attend_request", &make<NetDataAttendRequest>},
    {3, "NetDataAttendResponse", "attend_response", &make<NetDataAttendResponse>},
    {4, "NetDataPingRequest", "ping_request", &make<NetDataPingRequest>},
    {5, "NetDataPingResponse", "ping_response", &make<NetDataPingResponse>},
    {6, "NetDataStartRequest", "start_request", &make<NetDataStartRequest>},
    {7, "NetDataStartResponse", "start_response", &make<NetDataStartResponse>},
    {8, "NetDataEndRequest", "end_request", &make<NetDataEndRequest>},
    {9, "NetDataEndResponse", "end_response", &make<NetDataEndResponse>},
    {10, "NetDataImginfoRequest", "imginfo_request", &make<NetDataImginfoRequest>},
    {11, "NetDataImginfoResponse", "imginfo_response", &make<NetDataImginfoResponse>},
    {12, "NetDataImageRequest", "image_request", &make<NetDataImageRequest>},
    {13, "NetDataImageResponse", "image_response", &make<NetDataImageResponse>},
    {14, "NetDataNgwordRequest", "ngword_request", &make<NetDataNgwordRequest>},
    {15, "NetDataNgwordResponse", "ngword_response", &make<NetDataNgwordResponse>},
    {16, "NetDataRankRequest", "rank_request", &make<NetDataRankRequest>},
    {17, "NetDataRankResponse", "rank_response", &make<NetDataRankResponse>},
    {20, "NetDataParamsRequest", "params_request", &make<NetDataParamsRequest>},
    {21, "NetDataParamsResponse", "params_response", &make<NetDataParamsResponse>},
    {22, "NetDataSealRequest", "seal_request", &make<NetDataSealRequest>},
    {23, "NetDataSealResponse", "seal_response", &make<NetDataSealResponse>},
    {24, "NetDataCapRequest", "cap_request", &make<NetDataCapRequest>},
    {25, "NetDataCapResponse", "cap_response", &make<NetDataCapResponse>},
    {26, "NetDataFileRequest", "file_request", &make<NetDataFileRequest>},
    {27, "NetDataFileResponse", "file_response", &make<NetDataFileResponse>},
    {28, "NetDataPlacesRequest", "places_request", &make<NetDataPlacesRequest>},
    {29, "NetDataPlacesResponse", "places_response", &make<NetDataPlacesResponse>},
    {30, "NetDataCardinfoRequest", "cardinfo_request", &make<NetDataCardinfoRequest>},
    {31, "NetDataCardinfoResponse", "cardinfo_response", &make<NetDataCardinfoResponse>},
    {32, "NetDataNetentryRequest", "netentry_request", &make<NetDataNetentryRequest>},
    {33, "NetDataNetentryResponse", "netentry_response", &make<NetDataNetentryResponse>},
    {34, "NetDataCarddataRequest", "carddata_request", &make<NetDataCarddataRequest>},
    {35, "NetDataCarddataResponse", "carddata_response", &make<NetDataCarddataResponse>},
    {36, "NetDataReissuedRequest", "reissued_request", &make<NetDataReissuedRequest>},
    {37, "NetDataReissuedResponse", "reissued_response", &make<NetDataReissuedResponse>},
    {38, "NetDataEventinfoRequest", "eventinfo_request", &make<NetDataEventinfoRequest>},
    {39, "NetDataEventinfoResponse", "eventinfo_response", &make<NetDataEventinfoResponse>},
    {40, "NetDataNicknameRequest", "nickname_request", &make<NetDataNicknameRequest>},
    {41, "NetDataNicknameResponse", "nickname_response", &make<NetDataNicknameResponse>},
    {42, "NetDataMatchingstatRequest", "matchingstat_request", &make<NetDataMatchingstatRequest>},
    {44, "NetDataAdvertiseinfoRequest", "advertiseinfo_request", &make<NetDataAdvertiseinfoRequest>},
    {45, "NetDataAdvertiseinfoResponse", "advertiseinfo_response", &make<NetDataAdvertiseinfoResponse>},
    {46, "NetDataModeinRequest", "modein_request", &make<NetDataModeinRequest>},
    {48, "NetDataDelivinstRequest", "delivinst_request", &make<NetDataDelivinstRequest>},
    {49, "NetDataDelivinstResponse", "delivinst_response", &make<NetDataDelivinstResponse>},
    {50, "NetDataDelivreportRequest", "delivreport_request", &make<NetDataDelivreportRequest>},
    {52, "NetDataPurchaceRequest", "purchace_request", &make<NetDataPurchaceRequest>},
    {53, "NetDataPurchaceResponse", "purchace_response", &make<NetDataPurchaceResponse>},
    {54, "NetDataUnlockRequest", "unlock_request", &make<NetDataUnlockRequest>},
    {55, "NetDataUnlockResponse", "unlock_response", &make<NetDataUnlockResponse>},
    {56, "NetDataFriendRequest", "friend_request", &make<NetDataFriendRequest>},
    {57, "NetDataFriendResponse", "friend_response", &make<NetDataFriendResponse>},
};
}  // namespace

const NetDataCatalogueEntry* netdata_catalogue(int* count) {
    if (count) *count = int(sizeof kCatalogue / sizeof kCatalogue[0]);
    return kCatalogue;
}
