// What the chat gate's real send puts on the wire: each message form the comm module
// queues, read back as its value, addressee and chat row. The message texts and their
// index are loaded for the test and the comm module is put back when it ends.
#pragma once
#include <vector>

#include "hud/msg_comm.h"
#include "hud/msg_db.h"
#include "msg_texts.h"
#include "netform/forms.h"

class ChatWire {
public:
    struct Sent {
        int value, addressee, kind;
        bool operator==(const Sent& o) const { return value == o.value && addressee == o.addressee && kind == o.kind; }
    };
    ChatWire() {
        msg_texts_load();
        msgdb_build_index();
        sent().clear();
        CommLinks l;
        auto keep = [](AbstractNetForm& f, int) {
            const auto& m = static_cast<const NetForm_Message&>(f);
            sent().push_back({int(uint8_t(m.param)), int(m.target), msgdb_chat_row(m.mid)});
        };
        l.queue_form = keep;
        l.send_form = [keep](AbstractNetForm& f, int pid) {
            keep(f, pid);
            return true;
        };
        comm_set_links(l);
    }
    ~ChatWire() {
        comm_links_reset();
        msgdb_clear_index();
        comm_reset_last_message();
    }
    ChatWire(const ChatWire&) = delete;
    ChatWire& operator=(const ChatWire&) = delete;
    static std::vector<Sent>& sent() {
        static std::vector<Sent> s;
        return s;
    }
};
