// kulib's clients of the board's local processes (master, storage, network,
// download fetcher and deliverer, catcher, install), each over PCP. Request
// calls are non-blocking: 0 when sent (the answer comes later), non-zero when
// it could not be sent. A process call polls and a result call reads: 1 busy,
// 0 done, other values an error (-6 the process was busy, -7 invalid
// parameter, -8 invalid request, -9 malformed answer, -5 link lost). Out
// arguments of a request are written when its answer arrives.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t kKuFetcherStatusSize = 56;
constexpr size_t kKuCatcherRecordSize = 16;
constexpr size_t kKuSlotRecordSize = 16;

// ---- master ----
int kuMasterInit();                                        // 0, -4, -5
int kuMasterGetFirstApplicationStart(int* out);            // waits for the answer; 0 on success
int kuMasterGetProcessCount(int first_start, int* out, int kind);
int kuMasterIsDevelop(int* out);
int kuMasterSetBackupEventLogParam(int a, int b, int c, int d);
void kuMasterUpdate();
int kuMasterGetResult();
int kuMasterOutputLog();                                   // 0 when sent
const char* ku_master_log_folder();                        // folder of the last written log ("" none)
void kuMasterExitA(int exit_kind);                         // 1 normal, 3 into the test menu

// ---- storage ----
struct KuStorageInfo {
    int type;
    int present;
};
int kuStorageInit();
int kuStorageGetStorageCount(int* out);
int kuStorageGetStorageInfo(int index, KuStorageInfo* out);
int kuStorageGetVolume(int index, char* label, size_t room);
int kuStorageRequestMount(int index, char letter);
int ku_storage_process();
int ku_storage_result();
void ku_storage_exit();

// ---- network ----
int kuNetworkInit();
void ku_network_update();
int ku_network_result();
int ku_network_ask_dhcp(int iface);
int ku_network_read_dhcp(int* status);            // 3 bound, 0 none
int ku_network_renew(int iface);
int ku_network_ask_address(int iface);
int ku_network_read_address(uint8_t address[4], uint8_t netmask[4]);
void ku_network_exit();

// ---- download fetcher ----
struct KuFetcherAuth {
    int64_t time;
    int32_t word;
    char url[129];
};
int kuGfetcherInit();
int kuGfetcherReqPause(int flag);
int kuGfetcherReqSetAuthParams(const KuFetcherAuth* p, int arg);
int kuGfetcherReqResume(int* out, int arg);
int kuGfetcherReqIsRelease(int* out, int arg);
int kuGfetcherReqGetStatus(uint8_t* out56, int arg);
int ku_fetcher_process();
int ku_fetcher_result();
void ku_fetcher_close();

// ---- install ----
int kuInstallInit();
int kuInstallGetApplicationStatus(int* out);
int kuInstallGetSlotStatus(int slot_kind, uint8_t* out16);
int kuInstallGetAppdataStatus(int* format_state, uint8_t game_id[4]);   // waits; 0 on success
int kuInstallRequestFormatAppdata(const char* game_id);
int ku_install_check_appdata();
void ku_install_slot_clear(uint8_t* rec16);
int ku_install_process();
int ku_install_result();
int ku_install_exit();                                 // 0, or -3 when not open

// ---- catcher ----
int kuGcatcherInit();
int kuGcatcherStopCatcher(int arg);
int kuGcatcherReloadInfo(int arg);
int kuGcatcherStartCatcher(int arg);
int kuGcatcherIsUpdate(uint8_t* out16, int arg);
int ku_catcher_update_test(const uint8_t* rec16);      // non-zero when an update is ready
int ku_catcher_process();
int ku_catcher_result();
void ku_catcher_close();

// ---- deliverer ----
int kuGdeliverInitSelf();
int kuGdeliverSelfStartBeacon(int period, int value, int arg);
int kuGdeliverSelfTerminateBeacon(int flag);
int ku_deliver_process();
int ku_deliver_result();
void ku_deliver_close();
