// Receiver lists and the dispatch loop. Main thread only.
#include "netform/receiver.h"

#include <algorithm>

#include "base/log.h"
#include "netform/forms.h"

ReceiverList* net_get_receiver_list(int list) {
    // Made on first use and never destroyed, so receivers that are statics of
    // other files can still leave their list at exit.
    static ReceiverList* const lists = new ReceiverList[kReceiverListCount];
    if (unsigned(list) >= unsigned(kReceiverListCount)) return nullptr;
    return &lists[list];
}

ReceiverIF::ReceiverIF(int list) : list_(list) {
    if (ReceiverList* l = net_get_receiver_list(list)) {
        l->add(this);
    } else {
        log_print(11, "netform: receiver list %d does not exist; receiver not registered\n", list);
        list_ = -1;
    }
}

ReceiverIF::~ReceiverIF() {
    if (ReceiverList* l = net_get_receiver_list(list_)) l->remove(this);
}

#define NF_DEFAULT_HANDLER(K, Name, size, rel, shape) \
    bool ReceiverIF::on_##Name(NetSource, NetForm_##Name&) { return false; }
NF_KINDS(NF_DEFAULT_HANDLER)
#undef NF_DEFAULT_HANDLER

void ReceiverList::add(ReceiverIF* r) { entries_.push_back(r); }

void ReceiverList::remove(ReceiverIF* r) {
    auto it = std::find(entries_.begin(), entries_.end(), r);
    if (it == entries_.end()) return;
    if (depth_ > 0) {
        // A loop is walking the list by index: leave a hole it will skip.
        *it = nullptr;
        holes_ = true;
    } else {
        entries_.erase(it);
    }
}

size_t ReceiverList::size() const {
    return size_t(std::count_if(entries_.begin(), entries_.end(), [](ReceiverIF* r) { return r != nullptr; }));
}

void ReceiverList::dispatch(NetSource source, AbstractNetForm& form) {
    struct Depth {
        ReceiverList& l;
        explicit Depth(ReceiverList& list) : l(list) { ++l.depth_; }
        ~Depth() {
            if (--l.depth_ == 0 && l.holes_) {
                l.entries_.erase(std::remove(l.entries_.begin(), l.entries_.end(), nullptr), l.entries_.end());
                l.holes_ = false;
            }
        }
    } depth(*this);
    // The size is read again each turn: receivers added by a handler are reached.
    for (size_t i = 0; i < entries_.size(); ++i) {
        ReceiverIF* r = entries_[i];
        if (r) form.dispatch(source, *r);
    }
}

void net_dispatch_form(ReceiverList& list, NetSource source, AbstractNetForm& form) { list.dispatch(source, form); }

void net_dispatch_form(int list, NetSource source, AbstractNetForm& form) {
    if (ReceiverList* l = net_get_receiver_list(list)) l->dispatch(source, form);
}

bool net_dispatch_bundle(ReceiverList& list, NetSource source, AbstractNetForm& bundle) {
    NetFormList* members = bundle.form_list();
    if (!members) return false;
    // A copy of the references: a handler may empty or refill the bundle. The copies are
    // kept by depth (a handler may unpack another bundle), so a bundle's unpacking takes
    // no heap storage once the lists have grown; each is emptied when its bundle is done.
    constexpr int kKeptDepth = 4;
    thread_local NetFormList kept[kKeptDepth];
    thread_local int depth = 0;
    NetFormList deeper;
    struct Turn {
        NetFormList& hold;
        int& depth;
        Turn(NetFormList& h, int& d) : hold(h), depth(d) { ++depth; }
        ~Turn() {
            hold.clear();
            --depth;
        }
    } turn(depth < kKeptDepth ? kept[depth] : deeper, depth);
    turn.hold.assign(members->begin(), members->end());
    for (const NetFormRef& f : turn.hold) {
        if (!f || f->form_list()) continue;  // bundles are never nested
        list.dispatch(source, *f);
    }
    return true;
}
