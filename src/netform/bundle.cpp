// Bundles (NetForm_Multi, NetForm_UdpMulti): whole forms back to back after the
// bundle's header; and the counted byte string of NetForm_Variable.
// Received bundles are untrusted: a bundle inside a bundle is refused (its
// reader would take the rest of the packet and could recurse without limit), and
// every way the reader stops early is logged and kept in read_status.
#include <array>
#include <cinttypes>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>

#include <ext/atomicity.h>

#include "base/log.h"
#include "netform/forms.h"

// Defined in form.cpp: the header writer with the form's kind already known.
nf::Serializer& net_form_write_header_of_kind(nf::Serializer& s, const AbstractNetForm& form, int kind);

namespace {

bool is_bundle_kind(int k) { return k == NetForm_Multi::KIND || k == NetForm_UdpMulti::KIND; }

// Both sizes of every kind, looked up for each member read: one table indexed directly
// instead of two calls, each with its own checks, per member and per pass. Filled before
// main; a lookup before that finds zeros, and the reader then makes every member alone.
struct KindSizes {
    uint16_t wire = 0;    // the wire bytes of the kind's fixed-size forms
    uint16_t object = 0;  // the bytes a form of the kind takes in a member block
};
const std::array<KindSizes, 256> kSizes = [] {
    std::array<KindSizes, 256> t{};
    for (int k = 0; k < kNetFormKindCount; ++k)
        t[size_t(k)] = {uint16_t(net_form_table_size(k)), uint16_t(net_form_object_size(k))};
    return t;
}();

// The length claimed by a NetForm_Variable is larger than its data array.
struct VariableTooLong : nf::Deserializer::UnderFlowException {};

// Each thread keeps the memory of one ended member block for its next bundle: a full
// bundle's block (about 1.5 KiB) is more than the allocator's per-thread cache takes, and
// every received packet is a bundle. Blocks above 64 KiB are not kept.
struct SpareBlock {
    std::byte* mem = nullptr;
    size_t size = 0;
    ~SpareBlock() { ::operator delete(mem); }
};
thread_local SpareBlock t_spare;
constexpr size_t kSpareMax = 64 * 1024;

std::byte* take_block(size_t& size) {
    if (t_spare.mem && t_spare.size >= size) {
        size = t_spare.size;
        return std::exchange(t_spare.mem, nullptr);
    }
    return static_cast<std::byte*>(::operator new(size));
}

void give_block(std::byte* mem, size_t size) {
    if (size <= kSpareMax && (!t_spare.mem || t_spare.size < size)) {
        ::operator delete(t_spare.mem);
        t_spare.mem = mem;
        t_spare.size = size;
        return;
    }
    ::operator delete(mem);
}

// The members of one received bundle are made in one block: one allocation (or none, with
// the thread's spare) for them all. Each member has its own slot: its reference's count
// record first, the form after it. A member's count is never shared with another member,
// so making a reference takes no atomic step and ending the only reference of a member
// takes none either; the block itself counts the members still alive, stepped down once
// per member, and the last one gone gives the block back.
class MemberBlock {
public:
    // The bytes one member's count record may take (the standard library's record for a
    // pointer, a deleter and an allocator of two pointers).
    static constexpr size_t kCountBytes = 48;
    static constexpr size_t kAlign = alignof(std::max_align_t);
    static constexpr size_t slot_bytes(size_t object) { return kCountBytes + round_up(object); }

    static MemberBlock* make(size_t count, size_t slots_bytes) {
        size_t size = header() + slots_bytes;
        std::byte* mem = take_block(size);
        return ::new (mem) MemberBlock(count, size);
    }

    // A slot for a form of the kind; null once the block has no room for it.
    std::byte* slot(uint8_t kind) {
        const size_t n = kSizes[kind].object;
        if (n == 0 || slot_bytes(n) > size_t(end() - next_)) return nullptr;
        std::byte* s = next_;
        next_ += slot_bytes(n);
        return s;
    }
    static AbstractNetForm* form_in(std::byte* slot, uint8_t kind) { return net_form_create_at(kind, slot + kCountBytes); }

    // Members counted but never handed out.
    void drop(size_t n) {
        // The standard library's own count step: a plain one while the program has one
        // thread, an atomic one after.
        if (n > 0 && __gnu_cxx::__exchange_and_add_dispatch(&live_, -int(n)) == int(n)) end_block();
    }

private:
    static constexpr size_t round_up(size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }
    static constexpr size_t header() { return round_up(sizeof(MemberBlock)); }

    MemberBlock(size_t count, size_t size) : live_(_Atomic_word(count)), size_(size), next_(base() + header()) {}
    std::byte* base() { return reinterpret_cast<std::byte*>(this); }
    std::byte* end() { return base() + size_; }
    void end_block() {
        const size_t size = size_;
        std::byte* mem = base();
        this->~MemberBlock();
        give_block(mem, size);
    }

    _Atomic_word live_;
    size_t size_;
    std::byte* next_;

    template <class T> friend struct SlotAlloc;
};

// The allocator of a member's count record: hands out the member's own slot, and giving
// the record back is the member's end in the block.
template <class T>
struct SlotAlloc {
    using value_type = T;
    MemberBlock* block;
    std::byte* slot;
    SlotAlloc(MemberBlock* b, std::byte* s) : block(b), slot(s) {}
    template <class U>
    SlotAlloc(const SlotAlloc<U>& o) : block(o.block), slot(o.slot) {}
    T* allocate(size_t n) {
        static_assert(sizeof(T) <= MemberBlock::kCountBytes && alignof(T) <= MemberBlock::kAlign,
                      "a member's count record does not fit its slot");
        if (n != 1) throw std::bad_alloc();
        return reinterpret_cast<T*>(slot);
    }
    void deallocate(T*, size_t) { block->drop(1); }
    template <class U>
    bool operator==(const SlotAlloc<U>& o) const { return slot == o.slot; }
};

// Ends a member's form in place; its slot goes back with the count record.
struct EndInPlace {
    void operator()(AbstractNetForm* f) const noexcept { f->~AbstractNetForm(); }
};

// How many members the reader will take from the data and the bytes their forms need:
// the reader's own stops (a bundle kind, an unknown kind, a member cut short or too long).
void plan_members(const uint8_t* p, size_t n, size_t& count, size_t& bytes) {
    count = bytes = 0;
    while (n > 0) {
        const int k = p[0];
        const size_t obj = kSizes[size_t(k)].object;
        if (is_bundle_kind(k) || obj == 0) return;
        size_t wire = kSizes[size_t(k)].wire;
        if (k == NetForm_Variable::KIND) {
            if (n < 13) return;
            const size_t claim = size_t(p[11]) << 8 | p[12];
            if (claim > size_t(kNetVariableMax)) return;
            wire = 13 + claim;
        }
        if (wire == 0 || wire > n) return;
        ++count;
        bytes += MemberBlock::slot_bytes(obj);
        p += wire;
        n -= wire;
    }
}

}  // namespace

int NfStruct_Multi::wire_size() const {
    int n = kNetFormHeaderSize;
    for (const NetFormRef& f : list)
        if (f) n += f->wire_size();
    return n;
}

int net_form_bundle_size(const AbstractNetForm& bundle) { return bundle.wire_size(); }

void nf_put(nf::Serializer& s, const NfStruct_Multi& p) { net_form_write_bundle(s, p.list); }

void nf_get(nf::Deserializer& d, NfStruct_Multi& p) { p.read_status = net_form_read_bundle(d, p.list); }

void net_form_write_bundle(nf::Serializer& s, const NetFormList& list) {
    for (const NetFormRef& f : list) {
        // The list holds every member for the whole write: no reference is taken per member.
        if (!f) continue;
        const int kind = f->kind();
        if (is_bundle_kind(kind)) {
            log_print(11, "netform: a bundle cannot hold a bundle\n");
            throw nf::Serializer::OverFlowException();
        }
        net_form_write_header_of_kind(s, *f, kind);
        f->serialize(s);
    }
}

NetBundleRead net_form_read_bundle(nf::Deserializer& d, NetFormList& list) {
    size_t count, bytes;
    plan_members(d.current, d.remaining(), count, bytes);
    MemberBlock* block = nullptr;
    if (count > 0) {
        list.reserve(list.size() + count);
        block = MemberBlock::make(count, bytes);
    }
    // The members the plan counted that the reader does not hand out end the block's
    // share of them, whichever way the reader stops.
    struct Unused {
        MemberBlock* block;
        size_t n;
        ~Unused() {
            if (block) block->drop(n);
        }
    } unused{block, count};
    while (!d.at_end()) {
        const uint8_t k = *d.current;
        if (is_bundle_kind(k)) {
            log_print(11, "netform: bundle inside a bundle refused at byte %u\n", d.position());
            return NetBundleRead::nested;
        }
        // A form the plan did not count (it stops where the reader stops) is made alone.
        std::byte* slot = unused.n > 0 ? block->slot(k) : nullptr;
        AbstractNetForm* in_block = slot ? MemberBlock::form_in(slot, k) : nullptr;
        std::unique_ptr<AbstractNetForm> alone(in_block ? nullptr : net_form_create(k));
        AbstractNetForm* f = in_block ? in_block : alone.get();
        if (!f) {
            log_print(11, "netform: bundle ends at unknown kind %d (byte %u)\n", k, d.position());
            return NetBundleRead::unknown_kind;
        }
        const uint8_t* start = d.current;
        NetBundleRead stop = NetBundleRead::complete;
        try {
            net_form_read_header(d, *f);
            f->deserialize(d);
        } catch (const VariableTooLong&) {
            log_print(11, "netform: bundle member NetForm_Variable too long (byte %u)\n",
                      unsigned(start - d.begin));
            stop = NetBundleRead::too_large;
        } catch (const nf::Deserializer::UnderFlowException&) {
            log_print(11, "netform: bundle member %s runs past the data (byte %u of %u)\n",
                      net_form_kind_name(k), unsigned(start - d.begin), d.length);
            stop = NetBundleRead::truncated;
        }
        if (stop != NetBundleRead::complete) {
            if (in_block) in_block->~AbstractNetForm();
            d.current = start;
            return stop;
        }
        if (in_block) {
            list.push_back(NetFormRef(in_block, EndInPlace{}, SlotAlloc<AbstractNetForm>(block, slot)));
            --unused.n;
        } else {
            list.push_back(NetFormRef(alone.release()));
        }
    }
    return NetBundleRead::complete;
}

void nf_put(nf::Serializer& s, const NfStruct_Variable& p) {
    if (p.count > kNetVariableMax) {
        log_print(11, "netform: NetForm_Variable count %u above %d\n", unsigned(p.count), kNetVariableMax);
        throw nf::Serializer::OverFlowException();
    }
    s.put_u16(p.count);
    for (int i = 0; i < p.count; ++i) s.put_u8(p.data[i]);
}

void nf_get(nf::Deserializer& d, NfStruct_Variable& p) {
    uint16_t n;
    // Check the claim before storing anything, so the form stays as it was.
    nf::Deserializer probe = d;
    probe.get_u16(n);
    if (n > kNetVariableMax) {
        log_print(11, "netform: NetForm_Variable claims %u bytes, at most %d\n", unsigned(n), kNetVariableMax);
        throw VariableTooLong();
    }
    d.get_u16(p.count);
    for (int i = 0; i < p.count; ++i) d.get_u8(p.data[i]);
}
