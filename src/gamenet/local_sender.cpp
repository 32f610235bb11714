// Loop-back sender.
#include "gamenet/local_sender.h"

#include <exception>
#include <utility>

#include "base/log.h"
#include "netform/receiver.h"

LocalSender::~LocalSender() = default;

bool LocalSender::join_distributor() {
    joined_ = true;
    return true;
}

bool LocalSender::disconnect() {
    joined_ = false;  // queued forms stay for the next join
    return true;
}

void LocalSender::close_all(int) { disconnect(); }

bool LocalSender::send_to_peer(int, AbstractNetForm& form) {
    if (!joined_) return false;
    NetFormRef copy = net_form_share(form);
    if (!copy) return false;
    queues_[(form.hdr_flag & kNetFlagServer) ? 0 : 1].push_back(std::move(copy));
    return true;
}

void LocalSender::update() {
    if (!joined_) return;
    for (int q = 0; q < 3; ++q) {
        // Forms a receiver sends while this queue is delivered wait for the next update.
        NetFormList batch;
        batch.swap(queues_[q]);
        for (const NetFormRef& f : batch) {
            try {
                net_dispatch_form(q, NetSource(0), *f);
            } catch (const std::exception& e) {
                log_print(13, "gamenet: loop-back delivery of kind %d failed: %s\n", f->kind(), e.what());
            } catch (...) {
                log_print(13, "gamenet: loop-back delivery of kind %d failed\n", f->kind());
            }
        }
        // The queue keeps its storage for the next frame's forms.
        batch.clear();
        if (queues_[q].empty()) queues_[q].swap(batch);
    }
}
