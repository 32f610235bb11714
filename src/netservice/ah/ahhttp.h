// The authentication library's own small HTTP/1.x transport: requests built from a
// request line and up to 15 headers, a connect, send and receive step that each make
// at most one socket call after asking without waiting, and a response of at most
// 4096 bytes (head and body), its body de-chunked into at most 4096 bytes.
#pragma once
#include <cstdint>

constexpr int AH_HTTP_MAX_HEADERS = 15;
constexpr int AH_HTTP_TEXT = 256;
constexpr int AH_HTTP_BUFFER = 4096;

struct AhHttpRequest {
    int32_t header_count;
    char version[10];
    char method[10];
    char path[AH_HTTP_TEXT];
    char names[AH_HTTP_MAX_HEADERS][AH_HTTP_TEXT];
    char values[AH_HTTP_MAX_HEADERS][AH_HTTP_TEXT];
};

struct AhHttpResponseHead {
    int32_t version;  // 10 or 11
    int32_t status;
    char reason[AH_HTTP_TEXT];
    int32_t header_count;
    char names[AH_HTTP_MAX_HEADERS][AH_HTTP_TEXT];
    char values[AH_HTTP_MAX_HEADERS][AH_HTTP_TEXT];
};

struct AhHttpResponseBody {
    int32_t content_length;
    int32_t chunk_size;
    int32_t connection_close;
    int32_t body_length;
    char body[AH_HTTP_BUFFER + 1];  // always terminated
};

struct AhHttpUrl {
    char scheme[AH_HTTP_TEXT];
    char host[AH_HTTP_TEXT];
    char path[AH_HTTP_TEXT];
    int32_t port;
};

struct AhHttpConn;

// One pool of connections (the library uses one).
void ahHttpInit(int count);
void ahHttpExit();
AhHttpConn* ahHttpOpen();
void ahHttpReset(AhHttpConn* c);
int ahHttpSetAddress(AhHttpConn* c, uint32_t ipv4_net_order);
// The port connections go to: 80 unless a trusted stand-in's port is given (0 restores 80).
int ahHttpSetPort(AhHttpConn* c, uint16_t port);
int ahHttpSetTimeouts(AhHttpConn* c, uint32_t connect_ms, uint32_t send_ms, uint32_t recv_ms);
int ahHttpSetRequest(AhHttpConn* c, const AhHttpRequest* req, const char* body);
int ahHttpSetResponse(AhHttpConn* c, AhHttpResponseHead* head, AhHttpResponseBody* body);
int ahHttpParseUrl(AhHttpUrl* out, const char* url);
int ahHttpSetRequestLine(AhHttpRequest* req, int method, const AhHttpUrl* url, int version);
int ahHttpAddHeader(AhHttpRequest* req, int header, const char* value);
int ahHttpConnect(AhHttpConn* c);  // 1 under way, 0 connected, -100 failed
int ahHttpSend(AhHttpConn* c);     // 1, 0, -100
int ahHttpReceive(AhHttpConn* c);  // 1, 0, -100 socket, -300 malformed, -301 body too large
int ahHttpCloseSocket(AhHttpConn* c);
int ahHttpSocketError(const AhHttpConn* c);

// The response readers over received bytes (also the fuzz targets' entry).
// Head: 0 complete (*head_len set), 1 incomplete, -300 malformed.
int ahHttpParseHead(const char* data, int length, int last_count, AhHttpResponseHead* head, int* head_len);
// Body behind the head: 0 done, 1 more needed, -301 failure.
int ahHttpParseBody(const char* data, int length, int last_count, const AhHttpResponseHead& head,
                    AhHttpResponseBody* body);

