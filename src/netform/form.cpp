// The header codec, the dump text helpers, whole-form helpers and the ratio byte.
#include "netform/form.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/log.h"
#include "netform/forms.h"

// Also the bundle writer's, which has the kind at hand (one virtual call fewer a member).
nf::Serializer& net_form_write_header_of_kind(nf::Serializer& s, const AbstractNetForm& form, int kind) {
    // Both branches have to produce the same 11 bytes in the same order, as the reader cannot tell
    // which of them wrote the header.
    if (s.room() >= uint32_t(kNetFormHeaderSize)) {
        // The room checked once: stores through a local cursor.
        uint8_t* p = s.current;
        p[0] = uint8_t(kind);
        p[1] = uint8_t(form.pid);
        p[2] = form.hdr_flag;
        // Most significant byte first: the shifts 24, 16, 8 and 0 turn a time_stamp of 0x01020304
        // into the bytes 01 02 03 04, which net_form_read_header puts together with the same
        // shifts.
        for (int i = 0; i < 4; ++i) p[3 + i] = uint8_t(form.time_stamp >> (24 - 8 * i));
        for (int i = 0; i < 4; ++i) p[7 + i] = uint8_t(form.src_spid >> (24 - 8 * i));
        s.current = p + kNetFormHeaderSize;
        return s;
    }
    // Short of room: what fits is written before the throw.
    s.put_u8(uint8_t(kind));
    s.put_u8(uint8_t(form.pid));
    s.put_u8(form.hdr_flag);
    s.put_u32(form.time_stamp);
    s.put_u32(form.src_spid);
    return s;
}

nf::Serializer& net_form_write_header(nf::Serializer& s, const AbstractNetForm& form) {
    return net_form_write_header_of_kind(s, form, form.kind());
}

// Expects the cursor on the kind byte, not after it, and leaves it on the first payload byte,
// where deserialize() goes on.
nf::Deserializer& net_form_read_header(nf::Deserializer& d, AbstractNetForm& form) {
    // The kind byte was used by the caller to create the form.
    if (d.remaining() >= uint32_t(kNetFormHeaderSize)) {
        const uint8_t* p = d.current;
        form.pid = int8_t(p[1]);
        form.hdr_flag = p[2];
        form.time_stamp = (uint32_t(p[3]) << 24) | (uint32_t(p[4]) << 16) | (uint32_t(p[5]) << 8) | p[6];
        form.src_spid = (uint32_t(p[7]) << 24) | (uint32_t(p[8]) << 16) | (uint32_t(p[9]) << 8) | p[10];
        d.current = p + kNetFormHeaderSize;
        return d;
    }
    // Cut short: the fields that are there are read before the throw.
    d.skip(1);
    uint8_t pid, flag;
    d.get_u8(pid);
    form.pid = int8_t(pid);
    d.get_u8(flag);
    form.hdr_flag = flag;
    d.get_u32(form.time_stamp);
    d.get_u32(form.src_spid);
    return d;
}

std::vector<uint8_t> net_form_to_bytes(const AbstractNetForm& form) {
    int n = form.wire_size();
    if (n <= 0) return {};
    std::vector<uint8_t> out(static_cast<size_t>(n));
    nf::Serializer s(out.data(), uint32_t(n));
    net_form_write_header(s, form);
    form.serialize(s);
    // n is only the upper bound given to the serializer; a form that writes fewer bytes gets its
    // unused tail cut off here.
    out.resize(s.size());
    return out;
}

// The first byte picks the class, then the header and payload are read over the same data from its
// start. Bytes after the form are ignored, and the values are not range-checked: that is left to
// validate().
std::unique_ptr<AbstractNetForm> net_form_read(const uint8_t* data, size_t length) {
    if (!data || length == 0) return nullptr;
    std::unique_ptr<AbstractNetForm> f(net_form_create(data[0]));
    if (!f) {
        log_print(11, "netform: unknown form kind %u\n", unsigned(data[0]));
        return nullptr;
    }
    try {
        // The length is capped before the cast, because a plain cast would wrap: 0x100000005 bytes
        // would turn into 5.
        nf::Deserializer d(data, uint32_t(length > 0xFFFFFFFFu ? 0xFFFFFFFFu : length));
        net_form_read_header(d, *f);
        f->deserialize(d);
    } catch (const nf::Deserializer::UnderFlowException&) {
        log_print(11, "netform: %s cut short (%zu bytes)\n", net_form_kind_name(data[0]), length);
        return nullptr;
    }
    return f;
}

bool net_form_equal(const AbstractNetForm& a, const AbstractNetForm& b) {
    // reserved is never sent, so the byte images below cannot show a difference in it; it has to
    // be compared here.
    if (a.kind() != b.kind() || a.reserved != b.reserved || a.pid != b.pid || a.hdr_flag != b.hdr_flag ||
        a.src_spid != b.src_spid || a.time_stamp != b.time_stamp)
        return false;
    try {
        // Serializing can throw, and a form that cannot be written counts as equal to nothing,
        // itself included.
        return net_form_to_bytes(a) == net_form_to_bytes(b);
    } catch (const std::exception&) {
        return false;
    }
}

// ---- dump text ----------------------------------------------------------------

void net_form_dump_append(FormDumpBuffer& buf, const char* s) {
    if (!s) return;
    // A length outside 0..1023 is treated as a full buffer, so nothing is added and only the
    // closing NUL is stored. Index 1023 is kept for that NUL; longer text is cut without notice.
    if (buf.length < 0 || buf.length > 1023) buf.length = 1023;
    while (buf.length < 1023 && *s) buf.text[buf.length++] = *s++;
    buf.text[buf.length] = 0;
}

void net_form_dump_int(FormDumpBuffer& buf, int32_t v) {
    std::snprintf(buf.scratch, sizeof buf.scratch, "%d", v);
    net_form_dump_append(buf, buf.scratch);
}

void net_form_dump_uint(FormDumpBuffer& buf, uint32_t v) {
    std::snprintf(buf.scratch, sizeof buf.scratch, "%u", v);
    net_form_dump_append(buf, buf.scratch);
}

void net_form_dump_header(FormDumpBuffer& buf, const AbstractNetForm& form) {
    net_form_dump_append(buf, "kind=");
    net_form_dump_int(buf, form.kind());
    net_form_dump_append(buf, ",pid=");
    net_form_dump_int(buf, form.pid);
    net_form_dump_append(buf, ",hdr_flag=");
    net_form_dump_int(buf, form.hdr_flag);
    net_form_dump_append(buf, ",time_stamp=");
    net_form_dump_uint(buf, form.time_stamp);
    net_form_dump_append(buf, ",src_spid=");
    net_form_dump_uint(buf, form.src_spid);
    net_form_dump_append(buf, ",");
}

const char* net_form_dump_body(const FormDumpBuffer& buf) {
    // The address stands before the first bracket and differs from object to object. Without a
    // bracket the result is the empty string at the end of the text.
    const char* p = std::strchr(buf.text, '[');
    return p ? p : buf.text + buf.length;
}

// ---- ratio byte ---------------------------------------------------------------

uint8_t net_ratio_to_byte(float x) {
    if (x >= 1.0f) return 200;
    if (x <= -1.0f) return 0;
    if (x == 0.0f) return 100;
    // NaN fails all three comparisons above, and converting it to int further down would be
    // undefined, so it has to leave here.
    if (std::isnan(x)) return 100;  // no order: taken as neutral
    // The floor is taken of the magnitude, so both signs round towards zero: 0.256 gives 25 and
    // byte 125, -0.256 gives -25 and byte 75.
    float m = std::floor(std::fabs(x * 100.0f));
    if (x < 0.0f) m = -m;
    uint8_t b = uint8_t(int(m + 100.0f));
    // Bytes 0, 100 and 200 stand for exact values, so a result that lands on one is moved a step
    // inward: 0.005 has m = 0 and would give 100, but is sent as 101, and -0.005 as 99.
    if (b == 0) return 1;
    if (b == 200) return 199;
    if (b == 100) return x < 0.0f ? 99 : 101;
    return b;
}

float net_ratio_byte_value(uint8_t b) {
    // Bytes 201 to 255 are never produced by net_ratio_to_byte but can arrive in a form; they read
    // as 1. In between, 150 gives 0.75, then 1.5, then 0.5.
    if (b >= 200) return 1.0f;
    if (b == 100) return 0.0f;
    if (b == 0) return -1.0f;
    float v = float(b) * 0.005f;
    v = v * 2.0f;
    return v - 1.0f;
}

float net_ratio_from_byte(const NetForm_ConquestObject& form) { return net_ratio_byte_value(form.ratio); }

float net_situation_ratio(int index, const NetForm_Situation& form) {
    // The unsigned cast turns a negative index into a huge one, so a single test covers both ends
    // of 0..31.
    if (unsigned(index) > 31u) return 0.0f;
    return net_ratio_byte_value(form.conquestobject_ratio[index]);
}
