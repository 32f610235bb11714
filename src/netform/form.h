// The battle form model: the common base of every form kind, its header, the
// dump record, the factory, clone and wire sizes, and the whole-form helpers.
// The concrete kinds are in netform/forms.h; receivers in netform/receiver.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "netform/codec.h"

class AbstractNetForm;
class ReceiverIF;

constexpr int kNetFormKindCount = 134;  // kind ids 0..133
constexpr int kNetFormHeaderSize = 11;
constexpr int kNetVariableMax = 1198;    // data bytes a NetForm_Variable can hold
constexpr int kBundleLimitClient = 1280; // bundle byte limit of a cabinet's send queues
constexpr int kBundleLimitServer = 1232; // bundle byte limit of the game server's relay queues

// hdr_flag bits
constexpr uint8_t kNetFlagReliable = 0x04;
constexpr uint8_t kNetFlagServer = 0x02;  // set by whoever sends; only a hint, never proof

// Where a received form came from, as the transport knows it. `code` is the
// source code that handlers compare (-2 the room's station, -3 the game server's
// station, 0 any other); `peer` is the transport's id of the station that
// delivered the bytes. Unlike the header's src_spid and server mark, which any
// sender writes freely, these come from the transport, so trust decisions are
// made on them. Converts to and from the plain int code.
struct NetSource {
    int code = 0;
    uint32_t peer = 0;
    constexpr NetSource() = default;
    constexpr NetSource(int c, uint32_t p = 0) : code(c), peer(p) {}
    constexpr operator int() const { return code; }
};

// The dump record: 1024 characters of text with a 32-character scratch area.
struct FormDumpBuffer {
    char text[1024] = {0};
    char scratch[32] = {0};
    int32_t length = 0;
};
using NetFormDump = FormDumpBuffer;

// A bundle's members: shared, so a bundle and its copies hold the same forms.
using NetFormRef = std::shared_ptr<AbstractNetForm>;
using NetFormList = std::vector<NetFormRef>;

class AbstractNetForm {
public:
    virtual nf::Serializer& serialize(nf::Serializer& s) const = 0;
    virtual nf::Deserializer& deserialize(nf::Deserializer& d) = 0;
    virtual ~AbstractNetForm() = default;
    virtual bool is_reliable() const { return true; }
    virtual int wire_size() const;
    virtual int kind() const = 0;
    virtual void dump(FormDumpBuffer& buf) const = 0;
    // 0 for a valid form; -n when the n-th checked element is out of range.
    virtual int validate() const = 0;
    virtual bool dispatch(NetSource source, ReceiverIF& receiver) = 0;
    virtual NetFormList* form_list() { return nullptr; }
    const NetFormList* form_list() const { return const_cast<AbstractNetForm*>(this)->form_list(); }

    // Header: reset to the construction defaults, with hdr_flag 0.
    void clear_header() {
        reserved = 0;
        pid = -1;
        hdr_flag = 0;
        src_spid = 0;
        time_stamp = 0;
    }

    uint16_t reserved = 0;  // copied with the form, never sent
    int8_t pid = -1;
    uint8_t hdr_flag = 0;
    uint32_t src_spid = 0;
    uint32_t time_stamp = 0;

protected:
    AbstractNetForm() = default;
    AbstractNetForm(const AbstractNetForm&) = default;
    AbstractNetForm& operator=(const AbstractNetForm&) = default;
};

// Header codec: 11 bytes, kind, pid, hdr_flag, time_stamp, src_spid.
nf::Serializer& net_form_write_header(nf::Serializer& s, const AbstractNetForm& form);
nf::Deserializer& net_form_read_header(nf::Deserializer& d, AbstractNetForm& form);

// Factory and clone: null for a kind outside 0..133. The caller owns the form.
AbstractNetForm* net_form_create(int kind);
AbstractNetForm* net_form_clone(const AbstractNetForm& form);
// A shared copy, as net_form_clone (null where it gives null), made with its count in one
// block that is kept for the next copy of its size once the last reference goes: the
// copies the loop-back and the bundles make of every player's forms every frame come
// from kept blocks instead of the heap.
NetFormRef net_form_share(const AbstractNetForm& form);
// The factory into memory the caller owns (many forms in one block): the bytes a form of
// the kind takes, a multiple of alignof(std::max_align_t), 0 outside 0..133; and the form
// made at `where` (so aligned, that many bytes), to be ended by its destructor alone.
size_t net_form_object_size(int kind);
AbstractNetForm* net_form_create_at(int kind, void* where);
const char* net_form_kind_name(int kind);  // "NetForm_Shot2"; null outside 0..133

// Wire sizes measured from each kind's default form; 0 for kind 75 and outside.
int net_form_measure_size(int kind);
int net_form_table_size(int kind);
int net_form_wire_size(const AbstractNetForm& form);

// Whole forms: header then payload. to_bytes gives wire_size bytes (empty for 0).
std::vector<uint8_t> net_form_to_bytes(const AbstractNetForm& form);
// Reads one form from the start of the data: null (and a log line) for an
// unknown kind or data that end inside the form.
std::unique_ptr<AbstractNetForm> net_form_read(const uint8_t* data, size_t length);
// Same kind, header and wire image (floats compared by their bits).
bool net_form_equal(const AbstractNetForm& a, const AbstractNetForm& b);

// Dump text.
void net_form_dump_append(FormDumpBuffer& buf, const char* s);
void net_form_dump_int(FormDumpBuffer& buf, int32_t v);
void net_form_dump_uint(FormDumpBuffer& buf, uint32_t v);
void net_form_dump_header(FormDumpBuffer& buf, const AbstractNetForm& form);
// The text from the first "[" on: what can be compared, without the address.
const char* net_form_dump_body(const FormDumpBuffer& buf);

// Ratio byte of conquest objects: -1..1 in one byte (0, 100 and 200 exact).
uint8_t net_ratio_to_byte(float x);
float net_ratio_byte_value(uint8_t b);
