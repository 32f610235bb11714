// What the chat gate's real send puts on the wire: each message form the comm module
// sends or queues through the HUD's network imports, read back as its value, addressee and
// chat row. The message texts and their index are loaded for the test, and the imports and
// the comm module are put back when it ends.
#pragma once
#include <vector>

#include "hud/hud_imports.h"
#include "hud/msg_comm.h"
#include "hud/msg_db.h"
#include "msg_texts.h"
#include "netform/forms.h"
#include "support/scoped_imports.h"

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
        imports_->net_queue_form = [](AbstractNetForm& f, int) { keep(f); };
        imports_->net_send_form = [](AbstractNetForm& f, int) {
            keep(f);
            return true;
        };
    }
    ~ChatWire() {
        msgdb_clear_index();
        comm_reset_last_message();
    }
    ChatWire(const ChatWire&) = delete;
    ChatWire& operator=(const ChatWire&) = delete;
    static std::vector<Sent>& sent() {
        static std::vector<Sent> s;
        return s;
    }

private:
    static void keep(AbstractNetForm& f) {
        if (f.kind() != NetForm_Message::KIND) return;
        const auto& m = static_cast<const NetForm_Message&>(f);
        sent().push_back({int(uint8_t(m.param)), int(m.target), msgdb_chat_row(m.mid)});
    }
    ScopedImports<HudImports> imports_{hud_imports()};
};
