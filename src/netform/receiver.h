// Receivers of battle forms. A receiver overrides the handlers of the kinds it
// cares about (handler of kind k is the k-th after the destructor, on_<K>); every
// other handler does nothing and returns false. A receiver joins one of three
// process-wide lists when built (0 client side, 1 game server, 2 loop-back) and
// leaves it when destroyed, also in the middle of a dispatch.
#pragma once
#include <cstdint>
#include <vector>

#include "netform/form.h"
#include "netform/kinds.h"

#define NF_FORWARD(K, Name, size, rel, shape) class NetForm_##Name;
NF_KINDS(NF_FORWARD)
#undef NF_FORWARD

constexpr int kReceiverListCount = 3;

class ReceiverIF {
public:
    explicit ReceiverIF(int list);
    ReceiverIF(const ReceiverIF&) = delete;
    ReceiverIF& operator=(const ReceiverIF&) = delete;
    virtual ~ReceiverIF();

#define NF_HANDLER(K, Name, size, rel, shape) virtual bool on_##Name(NetSource source, NetForm_##Name& form);
    NF_KINDS(NF_HANDLER)
#undef NF_HANDLER

    int receiver_list() const { return list_; }

private:
    int list_;
};

// One receiver list. Entries removed during a dispatch become holes that the
// running loops skip; the holes are swept once no loop runs.
class ReceiverList {
public:
    void add(ReceiverIF* r);
    void remove(ReceiverIF* r);
    size_t size() const;  // live receivers
    // Calls form.dispatch(source, r) for every receiver in list order.
    void dispatch(NetSource source, AbstractNetForm& form);

private:
    std::vector<ReceiverIF*> entries_;
    int depth_ = 0;
    bool holes_ = false;
};

// The list of that number (0..2), or null for another number.
ReceiverList* net_get_receiver_list(int list);
void net_dispatch_form(ReceiverList& list, NetSource source, AbstractNetForm& form);
void net_dispatch_form(int list, NetSource source, AbstractNetForm& form);
// A bundle's members, in order, each over the list with the bundle's source.
// Members that are themselves bundles are skipped. Returns false for a form
// that is not a bundle.
bool net_dispatch_bundle(ReceiverList& list, NetSource source, AbstractNetForm& bundle);
