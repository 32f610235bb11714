// The two adapters between the session and a command class: the request side stamps
// the common block and header and writes the text form; the response side parses it.
// Included only by the files that build commands (it pulls in the command classes).
#pragma once
#include <string>

#include "netservice/nupl.h"
#include "titlecmd/netdata_commands.h"

namespace nupl {

template <class T> class RequestSendAdapter : public UploadCommandInterface {
public:
    explicit RequestSendAdapter(T* request) : request_(request) {}
    void set_common_and_header(const CommonAndHeader* c) override {
        request_->command_common.request_id = int32_t(c->request_id);
        request_->command_common.time_stamp = c->time_stamp ? c->time_stamp : "";
        request_->request_header.serial = c->serial ? c->serial : "";
        request_->request_header.place_id = c->place_id ? c->place_id : "";
    }
    void write_text(std::string* out) override { *out = request_->class2String(); }

private:
    T* request_;
};

template <class T> class ResponseRecvAdapter : public UploadResponseInterface {
public:
    explicit ResponseRecvAdapter(T* response) : response_(response) {}
    bool read_text(const std::string& text) override { return response_->String2Class(text) == 0; }

private:
    T* response_;
};

// Posts a filled request through the session.
template <class T> int send_request(T& request) {
    RequestSendAdapter<T> a(&request);
    return nupl_send_command(a);
}

// The common receive steps: -128 while pending, -125 after a failure, else the parse.
template <class T> int recv_response(T& response) {
    const int status = nupl_get_status();
    if (status == 1) return NUPL_PENDING;
    if (status != 0) return NUPL_ERROR;
    ResponseRecvAdapter<T> a(&response);
    return nupl_recv_response(a);
}

}  // namespace nupl
