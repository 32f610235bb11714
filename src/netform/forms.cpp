// The generated form classes: construction, payload codec, dump, validation and
// dispatch of every kind, the factory, the clone and the measured wire sizes.
// All per-field work goes through one visitor per job over the field tables.
#include <array>
#include <bit>
#include <cinttypes>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/log.h"
#include "netform/forms.h"
#include "netform/receiver.h"
#include "netform/rules.h"

namespace nfk {
// Catch-all for payloads without a rule of their own: they validate as 0. A non-template overload
// for exactly the payload type wins over it, but one that takes only a base class would lose,
// since this template matches the type without a conversion.
template <class S>
int rule(const S&) {
    return 0;
}
// The same catch-all for defaults: a kind without its own overload keeps every field at zero.
template <class S>
void defaults(S&) {}
}  // namespace nfk

namespace {

// ---- visitors over the fields of one payload --------------------------------

// Encode and decode go field by field into a local cursor, the room checked once for the
// whole payload. Where the room is short, the per-field path below writes or reads the
// fields that fit and throws at the first that does not, as a reader of a cut form
// expects; its steps are calls, as it runs only on bad input.

// Whole big-endian words, one store or load each (the same bytes as byte by byte).
inline uint16_t be16(uint16_t v) { return std::endian::native == std::endian::big ? v : __builtin_bswap16(v); }
// Swapping twice restores the value, so the one function serves both directions, host to wire and
// wire to host.
inline uint32_t be32(uint32_t v) { return std::endian::native == std::endian::big ? v : __builtin_bswap32(v); }
// The cursor can stand at any address, as wire fields are packed without padding; memcpy is valid
// there, where a store through a uint16_t pointer would need alignment.
inline void store16(uint8_t* p, uint16_t v) {
    v = be16(v);
    std::memcpy(p, &v, 2);
}
inline void store32(uint8_t* p, uint32_t v) {
    v = be32(v);
    std::memcpy(p, &v, 4);
}
inline uint16_t load16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return be16(v);
}
inline uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return be32(v);
}

// Short arrays (a position, a few slots) are written out element by element: as loops of
// three the compiler kept the cursor's loop and its checks around every one of them.
constexpr size_t kUnrollMax = 4;

// Writes without any bounds check: nf_put must have compared the room with the whole payload
// first. p is a private copy of the serializer's cursor, so nothing counts as written until nf_put
// stores it back.
struct PutV {
    uint8_t* p;
    void operator()(const char*, const uint8_t& v) { *p++ = v; }
    void operator()(const char*, const int8_t& v) { *p++ = uint8_t(v); }
    void operator()(const char*, const char& v) { *p++ = uint8_t(v); }
    void operator()(const char*, const uint16_t& v) { store16(p, v), p += 2; }
    void operator()(const char*, const int16_t& v) { store16(p, uint16_t(v)), p += 2; }
    void operator()(const char*, const uint32_t& v) { store32(p, v), p += 4; }
    void operator()(const char*, const int32_t& v) { store32(p, uint32_t(v)), p += 4; }
    // The float travels as its bit pattern, so negative zero and NaN bits arrive unchanged.
    void operator()(const char*, const float& v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        store32(p, u), p += 4;
    }
    template <class T, size_t N>
    void operator()(const char* n, const T (&a)[N]) {
        // The fold over the comma operator runs strictly left to right, so the elements keep their
        // wire order. For an array of arrays each element is itself an array and comes back
        // through this operator.
        if constexpr (N <= kUnrollMax) {
            [&]<size_t... I>(std::index_sequence<I...>) { ((*this)(n, a[I]), ...); }(std::make_index_sequence<N>{});
        } else {
            for (const T& e : a) (*this)(n, e);
        }
    }
};

// The mirror of PutV, and it must stay so: every type has to take exactly as many bytes here as it
// puts there, or all later fields of the payload shift. It relies on nf_get's check of the
// remaining bytes in the same way.
struct GetV {
    const uint8_t* p;
    void operator()(const char*, uint8_t& v) { v = *p++; }
    void operator()(const char*, int8_t& v) { v = int8_t(*p++); }
    void operator()(const char*, char& v) { v = char(*p++); }
    void operator()(const char*, uint16_t& v) { v = load16(p), p += 2; }
    void operator()(const char*, int16_t& v) { v = int16_t(load16(p)), p += 2; }
    void operator()(const char*, uint32_t& v) { v = load32(p), p += 4; }
    void operator()(const char*, int32_t& v) { v = int32_t(load32(p)), p += 4; }
    void operator()(const char*, float& v) {
        const uint32_t u = load32(p);
        std::memcpy(&v, &u, 4);
        p += 4;
    }
    template <class T, size_t N>
    void operator()(const char* n, T (&a)[N]) {
        if constexpr (N <= kUnrollMax) {
            [&]<size_t... I>(std::index_sequence<I...>) { ((*this)(n, a[I]), ...); }(std::make_index_sequence<N>{});
        } else {
            for (T& e : a) (*this)(n, e);
        }
    }
};

// The width is a run-time argument, so a single copy serves all field types. v carries the field
// in its low bytes, and any width other than 1 or 2 is taken as 4.
[[gnu::noinline]] void put_field(nf::Serializer& s, uint32_t v, int bytes) {
    if (bytes == 1) s.put_u8(uint8_t(v));
    else if (bytes == 2) s.put_u16(uint16_t(v));
    else s.put_u32(v);
}
[[gnu::noinline]] uint32_t get_field(nf::Deserializer& d, int bytes) {
    if (bytes == 1) {
        uint8_t v;
        d.get_u8(v);
        return v;
    }
    if (bytes == 2) {
        uint16_t v;
        d.get_u16(v);
        return v;
    }
    uint32_t v;
    d.get_u32(v);
    return v;
}

// Integers pass through the unsigned type of their own width, so a negative value is not
// sign-extended: int8_t -1 becomes 0xFF, not 0xFFFFFFFF. Floats need the separate branch because
// make_unsigned does not exist for them.
template <class T>
uint32_t wire_word(const T& v) {
    if constexpr (std::is_same_v<T, float>) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        return u;
    } else {
        return uint32_t(std::make_unsigned_t<T>(v));
    }
}
// Undoes wire_word: 0xFF for an int8_t is first narrowed to uint8_t 255 and then becomes -1.
template <class T>
T from_wire_word(uint32_t u) {
    if constexpr (std::is_same_v<T, float>) {
        T v;
        std::memcpy(&v, &u, 4);
        return v;
    } else {
        return T(std::make_unsigned_t<T>(u));
    }
}

// The checked counterpart of PutV: every element goes through the serializer, which tests its room
// each time. Arrays match both operators, and the array form is chosen as the more specialised
// one; it recurses down to single elements.
struct PutFieldsV {
    nf::Serializer& s;
    template <class T>
    void operator()(const char*, const T& v) {
        put_field(s, wire_word(v), int(sizeof(T)));
    }
    template <class T, size_t N>
    void operator()(const char* n, const T (&a)[N]) {
        for (const T& e : a) (*this)(n, e);
    }
};

// Fields are stored one by one as they are read, so when a cut payload throws, those before the
// cut have already been changed in the form.
struct GetFieldsV {
    nf::Deserializer& d;
    template <class T>
    void operator()(const char*, T& v) {
        v = from_wire_word<T>(get_field(d, int(sizeof(T))));
    }
    template <class T, size_t N>
    void operator()(const char* n, T (&a)[N]) {
        for (T& e : a) (*this)(n, e);
    }
};

// Sets each element through the field table, so the padding between members is not touched.
struct ZeroV {
    template <class T>
    void operator()(const char*, T& v) {
        v = T();
    }
    template <class T, size_t N>
    void operator()(const char* n, T (&a)[N]) {
        for (T& e : a) (*this)(n, e);
    }
};

// The dump is a debugging aid: its steps are calls, not code repeated for every field.
struct DumpV {
    FormDumpBuffer& b;

    // One overload for each field type, so that no call is ambiguous. A single char prints as its
    // number; only a char array given directly as a field prints as text.
    [[gnu::noinline]] void val(int8_t v) { net_form_dump_int(b, v); }
    [[gnu::noinline]] void val(uint8_t v) { net_form_dump_int(b, v); }
    [[gnu::noinline]] void val(char v) { net_form_dump_int(b, v); }
    [[gnu::noinline]] void val(int16_t v) { net_form_dump_int(b, v); }
    [[gnu::noinline]] void val(uint16_t v) { net_form_dump_uint(b, v); }
    [[gnu::noinline]] void val(int32_t v) { net_form_dump_int(b, v); }
    [[gnu::noinline]] void val(uint32_t v) { net_form_dump_uint(b, v); }
    [[gnu::noinline]] void val(float v) {
        // A huge value is cut to the scratch area by snprintf's bound.
        std::snprintf(b.scratch, sizeof b.scratch, "%f", double(v));
        net_form_dump_append(b, b.scratch);
    }
    template <class T>
    void item(const T& v) {
        // The comma follows every value, the last one in a list included, so an array of 1, 2 and
        // 3 dumps as {1,2,3,}.
        val(v);
        net_form_dump_append(b, ",");
    }
    template <class T, size_t N>
    void item(const T (&a)[N]) {
        net_form_dump_append(b, "{");
        // An inner array adds no comma after its closing brace: a two by two array reads
        // {{1,2,}{3,4,}}. Only the outermost array gets one, from operator().
        for (const T& e : a) item(e);
        net_form_dump_append(b, "}");
    }
    // A member spelled with a trailing "_" (because its name is taken by the
    // form's header or operations) dumps under the name without it.
    [[gnu::noinline]] void head(const char* name) {
        char tmp[64];
        size_t n = 0;
        while (name[n] && n < sizeof tmp - 1) {
            tmp[n] = name[n];
            ++n;
        }
        // Only one underscore is dropped, and the test of n keeps an empty name from reading
        // tmp[-1]. Names longer than 63 characters are cut first.
        if (n > 0 && tmp[n - 1] == '_') --n;
        tmp[n] = 0;
        net_form_dump_append(b, tmp);
        net_form_dump_append(b, "=");
    }
    template <class T>
    void operator()(const char* name, const T& v) {
        head(name);
        item(v);
    }
    template <class T, size_t N>
    void operator()(const char* name, const T (&a)[N]) {
        head(name);
        item(a);
        net_form_dump_append(b, ",");
    }
    // Text: up to the first NUL and never past the field.
    template <size_t N>
    void operator()(const char* name, const char (&a)[N]) {
        head(name);
        net_form_dump_append(b, "\"");
        // One byte more than the field, since a text that fills all N characters has no NUL of its
        // own.
        char tmp[N + 1];
        size_t n = 0;
        while (n < N && a[n]) {
            tmp[n] = a[n];
            ++n;
        }
        tmp[n] = 0;
        net_form_dump_append(b, tmp);
        net_form_dump_append(b, "\",");
    }
};

}  // namespace

// ---- per-kind field visits, from the field tables ---------------------------

#define NF_VISIT_FIELD(type, name, dims) v(#name, s.name);
// A payload's wire bytes: each field's size in memory (ch and the integers one to four
// bytes, f32 four), in its table's order.
#define NF_FIELD_BYTES(type, name, dims) +sizeof(nf::types::type dims)
// Everything a field-shaped kind needs, built from its one table. The size adds up the fields
// alone, without struct padding: a one-byte field, a two-byte field and three floats give 1 + 2 +
// 12 = 15. Its pointer argument only selects the overload and is never read. clear() must zero
// before it applies the defaults, or it would wipe them; its clear_header() also drops the
// reliable bit that the constructor sets.
#define NF_VISIT_F(Name)                                     \
    constexpr uint32_t nf_payload_bytes(const NfStruct_##Name*) { \
        return uint32_t(0 NF_FIELDS_##Name(NF_FIELD_BYTES)); \
    }                                                        \
    template <class V>                                       \
    void nf_visit(V& v, NfStruct_##Name& s) {                \
        (void)v;                                             \
        (void)s;                                             \
        NF_FIELDS_##Name(NF_VISIT_FIELD)                     \
    }                                                        \
    template <class V>                                       \
    void nf_visit(V& v, const NfStruct_##Name& s) {          \
        (void)v;                                             \
        (void)s;                                             \
        NF_FIELDS_##Name(NF_VISIT_FIELD)                     \
    }                                                        \
    [[gnu::noinline]] void NfStruct_##Name::clear() {        \
        clear_header();                                      \
        ZeroV z;                                             \
        nf_visit(z, *this);                                  \
        nfk::defaults(*this);                                \
    }
// Shapes B and V get no visitor and no payload size, so their put, get, dump and construct
// functions have to be supplied by hand further down.
#define NF_VISIT_B(Name)
#define NF_VISIT_V(Name)
// The shape column is pasted into the macro name, so each row of NF_KINDS picks its own expansion.
#define NF_VISIT(K, Name, size, rel, shape) NF_VISIT_##shape(Name)
NF_KINDS(NF_VISIT)
#undef NF_VISIT

// ---- payload jobs: generic over the fields, hand-made for bundles and bytes --

template <class S>
void nf_put(nf::Serializer& s, const S& p) {
    // Known at compile time, so the usual case costs one comparison for the whole payload. An
    // empty payload has n = 0, always passes and writes nothing.
    constexpr uint32_t n = nf_payload_bytes(static_cast<const S*>(nullptr));
    if (s.room() < n) {
        PutFieldsV v{s};
        nf_visit(v, p);
        return;
    }
    PutV v{s.current};
    nf_visit(v, p);
    // The serializer learns of the bytes only here; without this store the next write would go
    // over them.
    s.current = v.p;
}
// Takes exactly the payload's bytes and leaves whatever follows unread, so a next form can be read
// from the same deserializer.
template <class S>
void nf_get(nf::Deserializer& d, S& p) {
    constexpr uint32_t n = nf_payload_bytes(static_cast<const S*>(nullptr));
    if (d.remaining() < n) {
        GetFieldsV v{d};
        nf_visit(v, p);
        return;
    }
    GetV v{d.current};
    nf_visit(v, p);
    d.current = v.p;
}
template <class S>
void nf_dump(FormDumpBuffer& b, const S& p) {
    DumpV v{b};
    nf_visit(v, p);
}
// The members' initialisers already hold what clear() sets (the header's defaults, every
// field zero): construction adds only the kind's own defaults, so a form made to be read
// into is not zeroed twice.
template <class S>
void nf_construct(S& p) {
    // Relies on the member initialisers having run, so it suits a new object only; an object that
    // has been used is reset with clear().
    nfk::defaults(p);
}

// Defined in bundle.cpp and variable.cpp.
void nf_put(nf::Serializer& s, const NfStruct_Multi& p);
// These declarations must come before the class definitions below: a plain function wins over the
// template, while the template could not be built for these payloads, as they have no
// nf_payload_bytes.
void nf_get(nf::Deserializer& d, NfStruct_Multi& p);
void nf_put(nf::Serializer& s, const NfStruct_Variable& p);
void nf_get(nf::Deserializer& d, NfStruct_Variable& p);

// UdpMulti needs its own overloads although it derives from Multi: the template would match its
// type exactly and so beat the conversion to the base. The cast then selects the Multi version.
static void nf_put(nf::Serializer& s, const NfStruct_UdpMulti& p) { nf_put(s, static_cast<const NfStruct_Multi&>(p)); }
static void nf_get(nf::Deserializer& d, NfStruct_UdpMulti& p) { nf_get(d, static_cast<NfStruct_Multi&>(p)); }
// Hand-shaped payloads dump a fixed word in place of their contents, so two bundles with different
// members can give the same text here.
static void nf_dump(FormDumpBuffer& b, const NfStruct_Multi&) { net_form_dump_append(b, "list=,"); }
static void nf_dump(FormDumpBuffer& b, const NfStruct_UdpMulti&) { net_form_dump_append(b, "list=,"); }
static void nf_dump(FormDumpBuffer& b, const NfStruct_Variable&) { net_form_dump_append(b, "data=,"); }
// Without these empty overloads the template would be chosen; they leave the payload just as its
// member initialisers made it.
static void nf_construct(NfStruct_Multi&) {}
static void nf_construct(NfStruct_UdpMulti&) {}
static void nf_construct(NfStruct_Variable&) {}

// ---- the classes -------------------------------------------------------------

#define NF_DEFINE(K, Name, size, rel, shape)                                             \
    NetForm_##Name::NetForm_##Name() {                                                   \
        nf_construct(static_cast<NfStruct_##Name&>(*this));                              \
        if (rel) hdr_flag |= kNetFlagReliable;                                           \
    }                                                                                    \
    nf::Serializer& NetForm_##Name::serialize(nf::Serializer& s) const {                 \
        nf_put(s, static_cast<const NfStruct_##Name&>(*this));                           \
        return s;                                                                        \
    }                                                                                    \
    nf::Deserializer& NetForm_##Name::deserialize(nf::Deserializer& d) {                 \
        nf_get(d, static_cast<NfStruct_##Name&>(*this));                                 \
        return d;                                                                        \
    }                                                                                    \
    void NetForm_##Name::dump(FormDumpBuffer& buf) const {                               \
        net_form_dump_append(buf, NAME);                                                 \
        net_form_dump_append(buf, "@");                                                  \
        std::snprintf(buf.scratch, sizeof buf.scratch, "%p", static_cast<const void*>(this)); \
        net_form_dump_append(buf, buf.scratch);                                          \
        net_form_dump_append(buf, "[");                                                  \
        net_form_dump_header(buf, *this);                                                \
        nf_dump(buf, static_cast<const NfStruct_##Name&>(*this));                        \
        net_form_dump_append(buf, "]");                                                  \
    }                                                                                    \
    int NetForm_##Name::validate() const { return nfk::rule(static_cast<const NfStruct_##Name&>(*this)); } \
    bool NetForm_##Name::dispatch(NetSource source, ReceiverIF& receiver) {              \
        return receiver.on_##Name(source, *this);                                        \
    }
// One set of members for each kind. The casts to NfStruct_ matter: overloads and templates must
// see the payload type, as with the NetForm_ type the templates would match exactly and push the
// hand-made versions aside. The reliable bit is or-ed in after the defaults, so other flag bits
// stay. A dump reads name@address[header,fields], and dispatch hands the form to the receiver's
// function for its kind.
NF_KINDS(NF_DEFINE)
#undef NF_DEFINE

// ---- registry ----------------------------------------------------------------

namespace {

#define NF_NAME(K, Name, size, rel, shape) "NetForm_" #Name,
// Names are placed by position, not by K, so the rows of NF_KINDS must stand in kind order from 0.
// Too many rows fail to compile; missing ones would leave null entries at the end.
const char* const kKindNames[kNetFormKindCount] = {NF_KINDS(NF_NAME)};
#undef NF_NAME

const std::array<int32_t, kNetFormKindCount>& wire_size_table() {
    // A local static is filled once, on first use, even when several threads arrive together. Code
    // that runs during another file's static initialisation therefore also finds a complete table.
    // Kind 75 keeps the 0 from the initialiser.
    static const std::array<int32_t, kNetFormKindCount> table = [] {
        std::array<int32_t, kNetFormKindCount> t{};
        for (int k = 0; k < kNetFormKindCount; ++k)
            if (k != 75) t[size_t(k)] = net_form_measure_size(k);
        return t;
    }();
    return table;
}

// Measured before main, as the senders expect the table ready.
[[maybe_unused]] const bool g_sizes_ready = (wire_size_table(), true);

}  // namespace

// Null means either a kind outside the list or a failed allocation, since the nothrow form of new
// is used; callers have to test for it in both cases.
AbstractNetForm* net_form_create(int kind) {
    switch (kind) {
#define NF_CREATE(K, Name, size, rel, shape) \
    case K:                                  \
        return new (std::nothrow) NetForm_##Name();
        NF_KINDS(NF_CREATE)
#undef NF_CREATE
    default:
        return nullptr;
    }
}

namespace {
constexpr size_t kObjectAlign = alignof(std::max_align_t);
// Rounds up to the next multiple of the alignment, so objects can be laid one after another in a
// block: with 16, a size of 100 becomes 112 and 96 stays 96.
constexpr size_t object_bytes(size_t n) { return (n + kObjectAlign - 1) / kObjectAlign * kObjectAlign; }
}  // namespace

#define NF_OBJECT_SIZE(K, Name, size, rel, shape) uint16_t(object_bytes(sizeof(NetForm_##Name))),
// Also placed by position, like the names. The entries are 16 bits wide, so a rounded size has to
// stay below 65536.
constexpr uint16_t kObjectSizes[kNetFormKindCount] = {NF_KINDS(NF_OBJECT_SIZE)};
#undef NF_OBJECT_SIZE
#define NF_OBJECT_ALIGN(K, Name, size, rel, shape) static_assert(alignof(NetForm_##Name) <= kObjectAlign);
// Stops the build if a form ever needs a stricter alignment than the rounding above provides.
NF_KINDS(NF_OBJECT_ALIGN)
#undef NF_OBJECT_ALIGN

size_t net_form_object_size(int kind) {
    // A negative kind becomes a large unsigned number and fails the same test: -1 turns into
    // 4294967295.
    return unsigned(kind) < unsigned(kNetFormKindCount) ? kObjectSizes[kind] : 0;
}

// Allocates nothing: the object is built in the caller's bytes, so delete must not be used on the
// result. For an unknown kind the memory is left untouched.
AbstractNetForm* net_form_create_at(int kind, void* where) {
    switch (kind) {
#define NF_CREATE_AT(K, Name, size, rel, shape) \
    case K:                                     \
        return ::new (where) NetForm_##Name();
        NF_KINDS(NF_CREATE_AT)
#undef NF_CREATE_AT
    default:
        return nullptr;
    }
}

AbstractNetForm* net_form_clone(const AbstractNetForm& form) {
    switch (form.kind()) {
// The cast confirms that the object really is of the class its kind() claims; a mismatch gives
// null instead of a copy made from the wrong type. The copy constructor takes the header along,
// reserved included.
#define NF_CLONE(K, Name, size, rel, shape)                            \
    case K: {                                                          \
        auto* src = dynamic_cast<const NetForm_##Name*>(&form);        \
        return src ? new (std::nothrow) NetForm_##Name(*src) : nullptr; \
    }
        NF_KINDS(NF_CLONE)
#undef NF_CLONE
    default:
        return nullptr;
    }
}

namespace {
// The blocks of the shared copies, by size in steps of 64 bytes. Any thread may make or
// drop a copy (the network threads do), hence the lock; a size's kept blocks are bounded.
class ShareBlocks {
public:
    static constexpr size_t kStep = 64;
    static constexpr size_t kSizes = 64;  // larger blocks come from the heap each time
    // Counted for each size. If every list were full, 1024 blocks of each size from 64 to 4032
    // bytes would be held, about 126 MiB in all.
    static constexpr size_t kKeep = 1024;

    void* take(size_t bytes) {
        // Rounds up to whole steps: 200 bytes give c = 4, a block of 256. The largest size kept is
        // 63 steps, 4032 bytes.
        const size_t c = (bytes + kStep - 1) / kStep;
        if (c < kSizes) {
            std::lock_guard<std::mutex> lock(mu_);
            std::vector<void*>& kept = kept_[c];
            if (!kept.empty()) {
                void* p = kept.back();
                kept.pop_back();
                return p;
            }
        }
        // Allocated at the full rounded size, since the block may later serve any request of the
        // same c: one first made for 200 bytes can be reused for 250. The lock is already released
        // here.
        return ::operator new(c < kSizes ? c * kStep : bytes);
    }
    // bytes must be the number passed to take() for this block; a different one could file it
    // under a size it does not have.
    void give(void* p, size_t bytes) {
        const size_t c = (bytes + kStep - 1) / kStep;
        if (c < kSizes) {
            std::lock_guard<std::mutex> lock(mu_);
            std::vector<void*>& kept = kept_[c];
            if (kept.size() < kKeep) {
                // The first block of a size makes room for 64 pointers at once, which spares the
                // small regrowths while the lock is held.
                if (kept.capacity() == 0) kept.reserve(64);
                kept.push_back(p);
                return;
            }
        }
        ::operator delete(p);
    }

private:
    std::mutex mu_;
    std::vector<void*> kept_[kSizes];
};

ShareBlocks& share_blocks() {
    static ShareBlocks* const b = new ShareBlocks();  // never destroyed: copies may outlive statics
    return *b;
}

// allocate_shared rebinds this to its own type that holds the counts and the form together, hence
// the converting constructor; sizeof(T) is then the size of that joint block.
template <class T>
struct ShareAlloc {
    using value_type = T;
    ShareAlloc() = default;
    template <class U>
    ShareAlloc(const ShareAlloc<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(share_blocks().take(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { share_blocks().give(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const ShareAlloc<U>&) const {
        // All instances draw on the same pool and hold no state, so any of them may free what
        // another allocated, which is what equality of allocators promises.
        return true;
    }
    template <class U>
    bool operator!=(const ShareAlloc<U>&) const {
        return false;
    }
};
}  // namespace

NetFormRef net_form_share(const AbstractNetForm& form) {
    try {
        switch (form.kind()) {
// The blocks come from plain operator new, which guarantees only the default alignment; the
// assertion keeps stricter types out. As in the clone, a kind() that does not fit the real class
// gives null.
#define NF_SHARE(K, Name, size, rel, shape)                                                      \
    case K: {                                                                                    \
        static_assert(alignof(NetForm_##Name) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);              \
        auto* src = dynamic_cast<const NetForm_##Name*>(&form);                                  \
        if (!src) return nullptr;                                                                \
        return std::allocate_shared<NetForm_##Name>(ShareAlloc<NetForm_##Name>(), *src);         \
    }
            NF_KINDS(NF_SHARE)
#undef NF_SHARE
            default:
                return nullptr;
        }
    } catch (const std::bad_alloc&) {
        return nullptr;  // as the clone's failed allocation
    }
}

const char* net_form_kind_name(int kind) {
    if (unsigned(kind) >= unsigned(kNetFormKindCount)) return nullptr;
    return kKindNames[kind];
}

// Writes a newly made form and counts the bytes, so the result covers the 11 header bytes plus the
// default payload: 15 payload bytes give 26. The default form of a measured kind has to fit into
// the 1024 bytes, and a form that cannot be created measures 0.
int net_form_measure_size(int kind) {
    std::unique_ptr<AbstractNetForm> f(net_form_create(kind));
    if (!f) return 0;
    uint8_t buf[1024];
    nf::Serializer s(buf, sizeof buf);
    net_form_write_header(s, *f);
    f->serialize(s);
    return int(s.size());
}

int net_form_table_size(int kind) {
    if (unsigned(kind) >= unsigned(kNetFormKindCount)) return 0;
    return wire_size_table()[size_t(kind)];
}

int net_form_wire_size(const AbstractNetForm& form) { return net_form_table_size(form.kind()); }

// Depends on the kind alone, never on the contents. A class whose payload varies in length has to
// override it, because net_form_to_bytes sizes its buffer from this value.
int AbstractNetForm::wire_size() const { return net_form_table_size(kind()); }
