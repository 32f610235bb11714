// Sessions of the game-network library: the matching session (`quMc*`), the
// distributor session with its rooms, game data on numbered channels, events pushed by
// the servers and the command table whose replies are read back in issue order. Every
// call returns -1 (or the result stated) and leaves its reason in the error ring.
#pragma once
#include <cstdint>

#include "gamenet/qu_core.h"

// Session states (the context's state byte).
enum : int {
    QU_ST_IDLE = 0,
    QU_ST_MC_CONNECTING = 1,
    QU_ST_MC_RESPONSE = 3,
    QU_ST_MC_ESTABLISHED = 4,
    QU_ST_MC_LEAVING = 19,
    QU_ST_MC_LEFT = 20,
    QU_ST_DS_CONNECTING = 5,
    QU_ST_DS_REFUSED = 6,
    QU_ST_DS_JOINED = 7,
    QU_ST_DS_LEAVING = 8,
    QU_ST_DS_LEFT = 9,
    QU_ST_DS_LOBBY = 14,
    QU_ST_DS_ROOM = 17,
};

// Info kinds reported by the info calls.
enum : int {
    QU_KIND_JOIN = 2,
    QU_KIND_LEAVE = 5,
    QU_KIND_GAME_DATA = 35,
    QU_KIND_DISCONNECT = 54,
    QU_KIND_MC_RESPONSE = 57,
    QU_KIND_MC_RESULT = 58,
    QU_KIND_MC_LEAVE = 59,
    QU_KIND_ROOM = 60,
    QU_KIND_APP = 61,
};

// Filled by every info call: what the matching data call will deliver.
struct QWS_INFO {
    int32_t kind = 0;
    int32_t word = 0;
    int32_t length = 0;
    uint32_t sender = 0;
};

constexpr int32_t QU_GAME_DATA_MAX = 65531;
constexpr int32_t QU_GAME_DATA_UNREL_MAX = 1336;
constexpr int QU_MC_RESULT_BYTES = 280;

// ---- game data ----
int quPutGameData(QWS_CONTEXT* h, uint32_t to, int channel, const void* data, int32_t len, int mode);
int quMcSendGameData(QWS_CONTEXT* h, int channel, const void* data, int32_t len);
int quGetGameDataInfo(QWS_CONTEXT* h, int channel, QWS_INFO* info);
int quRecvGameData(QWS_CONTEXT* h, int channel, int32_t size, void* buffer);
int quMcGetGameDataInfo(QWS_CONTEXT* h, int channel, QWS_INFO* info);
int quMcRecvGameData(QWS_CONTEXT* h, int channel, int32_t size, void* buffer);

// ---- events and commands ----
int quGetEvtInfo(QWS_CONTEXT* h, QWS_INFO* info);
int quRecvEvent(QWS_CONTEXT* h, int32_t size, void* buffer);
int quMcGetEvtInfo(QWS_CONTEXT* h, QWS_INFO* info);
int quMcRecvEvent(QWS_CONTEXT* h, int32_t size, void* buffer);
int quGetCmdInfo(QWS_CONTEXT* h, QWS_INFO* info);
int quRecvCmdRsp(QWS_CONTEXT* h, int32_t size, void* buffer);
int quSendAppCmd(QWS_CONTEXT* h, const void* data, int32_t len, uint16_t* cmd_id);
int quCloseSession(QWS_CONTEXT* h);

// ---- matching ----
int quMcMatching(const QWS_SESSION_INFO* info, const void* data, int32_t len, QWS_CONTEXT** out);
int quMcGetCmdInfo(QWS_CONTEXT* h, QWS_INFO* info);
int quMcGetMatchingRsp(QWS_CONTEXT* h, void* record);                  // 12 bytes
int quMcGetMatchingResult(QWS_CONTEXT* h, int32_t size, void* record);  // 280 + extra bytes
int quMcLeave(QWS_CONTEXT* h);
int quMcGetLeaveRsp(QWS_CONTEXT* h, void* record);  // 8 bytes

// ---- distributor and rooms ----
struct QWS_ROOM_REC {
    uint32_t lobby_key = 0;
    uint32_t room_key = 0;  // bit 29: options carry kind and text; bit 27: values 4..6
    int32_t count_a = 0;
    const uint8_t* a = nullptr;
    int32_t count_b = 0;
    const uint8_t* b = nullptr;
};
struct QWS_ROOM_OPT {
    int32_t value[6] = {};  // values 1..6; the low 16 bits are sent
    int32_t room_kind = 0;
    int32_t text_len = 0;
    const char* text = nullptr;
    const char* name = nullptr;  // at most 16 characters
};
int quJoinToDistributor(const QWS_SESSION_INFO* info, QWS_CONTEXT** out, uint16_t* cmd_id);
int quLeaveFromDistributor(QWS_CONTEXT* h, uint16_t* cmd_id);
int quCreateJoinRoom(QWS_CONTEXT* h, const QWS_ROOM_REC* room, const QWS_ROOM_OPT* opt, uint16_t* cmd_id);

// ---- looking at a session (tests, statistics) ----
struct QuSessionView {
    int state = 0;
    int conn_state = 0;
    uint32_t own_id = 0;
    uint32_t peer_id = 0;
    uint32_t lobby_id = 0;
    uint32_t room_id = 0;
    uint32_t attribute = 0;
    uint16_t local_port = 0;  // host order
    int pending_commands = 0;
};
bool quSessionView(const QWS_CONTEXT* h, QuSessionView* out);

// ---- local port pool (30000..30015) ----
int quPortTake();              // port in host order, or -1 when all are in use
void quPortReturn(int port);   // outside the range: ignored
void quPortMarkAll(bool used);  // tests: exhaust or clear the pool

// ---- key store (nothing in this system adds keys; connections run unciphered) ----
int quKeyAdd(uint32_t id, const uint8_t record[64], uint32_t lifetime_ms);
int quKeyLookup(uint32_t id, uint8_t out[64]);
int quKeyRemove(uint32_t id);
