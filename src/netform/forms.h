// Every battle form kind as a class: NfStruct_<K> holds the payload fields (from
// netform/fields.h), NetForm_<K> is the concrete form. The classes are generated
// from the kind registry; only the two bundles and NetForm_Variable have hand-made
// payloads.
#pragma once
#include <cstdint>

#include "netform/fields.h"
#include "netform/form.h"
#include "netform/kinds.h"

namespace nf::types {
using i8 = int8_t;
using u8 = uint8_t;
using i16 = int16_t;
using u16 = uint16_t;
using i32 = int32_t;
using u32 = uint32_t;
using f32 = float;
using ch = char;
}  // namespace nf::types

// Why a bundle reader stopped.
enum class NetBundleRead : uint8_t {
    complete,     // the data ended exactly after a member
    unknown_kind, // a kind byte above 133
    truncated,    // the data ended inside a member
    nested,       // a bundle inside the bundle (refused)
    too_large,    // a NetForm_Variable claiming more than 1198 bytes
};

// Kind 75 and 76 payload: the member list.
struct NfStruct_Multi : AbstractNetForm {
    using AbstractNetForm::form_list;
    NetFormList* form_list() override { return &list; }
    int wire_size() const override;
    NetFormList list;
    NetBundleRead read_status = NetBundleRead::complete;  // not sent; set by deserialize
};
struct NfStruct_UdpMulti : NfStruct_Multi {
    bool is_reliable() const override { return false; }
};

// Kind 101 payload: a counted byte string.
struct NfStruct_Variable : AbstractNetForm {
    int wire_size() const override { return kNetFormHeaderSize + 2 + count; }
    uint16_t count = 0;
    uint8_t data[kNetVariableMax] = {};
};

#define NF_DECLARE_FIELD(type, name, dims) nf::types::type name dims{};

#define NF_STRUCT_F(Name, rel)                                                                                  \
    struct NfStruct_##Name : AbstractNetForm {                                                                  \
        bool is_reliable() const override { return rel; }                                                       \
        /* Header to its defaults with hdr_flag 0, payload to its defaults. */                                  \
        void clear();                                                                                           \
        NF_FIELDS_##Name(NF_DECLARE_FIELD)                                                                      \
    };
#define NF_STRUCT_B(Name, rel)
#define NF_STRUCT_V(Name, rel)

#define NF_STRUCT(kind, Name, size, rel, shape) NF_STRUCT_##shape(Name, rel)
NF_KINDS(NF_STRUCT)
#undef NF_STRUCT

#define NF_CLASS(K, Name, size, rel, shape)                                             \
    class NetForm_##Name final : public NfStruct_##Name {                               \
    public:                                                                             \
        static constexpr int KIND = K;                                                  \
        static constexpr const char* NAME = "NetForm_" #Name;                           \
        NetForm_##Name();                                                               \
        nf::Serializer& serialize(nf::Serializer& s) const override;                    \
        nf::Deserializer& deserialize(nf::Deserializer& d) override;                    \
        int kind() const override { return K; }                                         \
        void dump(FormDumpBuffer& buf) const override;                                  \
        int validate() const override;                                                  \
        bool dispatch(NetSource source, ReceiverIF& receiver) override;                 \
    };
NF_KINDS(NF_CLASS)
#undef NF_CLASS

// Ratio byte of a conquest object and of a situation's 32 objective slots
// (0.0 for a slot above 31). situation_objective_value is the same function
// under the name the battle set-up uses.
float net_ratio_from_byte(const NetForm_ConquestObject& form);
float net_situation_ratio(int index, const NetForm_Situation& form);
inline float situation_objective_value(int index, const NetForm_Situation& form) {
    return net_situation_ratio(index, form);
}

// The bundle codec over a member list: each member's header, then its payload.
// The reader appends what it reads and says why it stopped; it throws nothing.
void net_form_write_bundle(nf::Serializer& s, const NetFormList& list);
NetBundleRead net_form_read_bundle(nf::Deserializer& d, NetFormList& list);
int net_form_bundle_size(const AbstractNetForm& bundle);
