// Fuzz target for the battle form reader: one form or a bundle from untrusted
// bytes. Whatever is read must write back, read again to the same forms, dump,
// clone and dispatch without fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "netform/forms.h"
#include "netform/receiver.h"

namespace {

struct Unpacker : ReceiverIF {
    Unpacker() : ReceiverIF(2) {}
    bool on_Multi(NetSource s, NetForm_Multi& b) override { return net_dispatch_bundle(*net_get_receiver_list(2), s, b); }
    bool on_UdpMulti(NetSource s, NetForm_UdpMulti& b) override {
        return net_dispatch_bundle(*net_get_receiver_list(2), s, b);
    }
};

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Unpacker unpacker;
    std::unique_ptr<AbstractNetForm> f = net_form_read(data, size);
    if (!f) return 0;

    std::vector<uint8_t> img;
    try {
        img = net_form_to_bytes(*f);
    } catch (const nf::Serializer::OverFlowException&) {
        std::abort();  // anything the reader accepts must write back
    }
    check(int(img.size()) == f->wire_size());
    check(img.size() <= size);

    std::unique_ptr<AbstractNetForm> again = net_form_read(img.data(), img.size());
    check(again != nullptr);
    check(net_form_equal(*f, *again));

    std::unique_ptr<AbstractNetForm> copy(net_form_clone(*f));
    check(copy && net_form_equal(*f, *copy));

    FormDumpBuffer buf;
    f->dump(buf);
    check(buf.length >= 0 && buf.length <= 1023 && buf.text[buf.length] == 0);
    if (const NetFormList* l = f->form_list()) {
        for (const NetFormRef& m : *l) {
            check(m && m->form_list() == nullptr);
            FormDumpBuffer mb;
            m->dump(mb);
            m->validate();
        }
    }
    f->validate();
    net_dispatch_form(2, NetSource(0, 1), *f);
    return 0;
}
