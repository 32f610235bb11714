// Fuzz target for the title-server codecs: the record block parser, the "&"/"=" splitter,
// the percent-decoder and escape, the number readers and the binary reader. The first
// byte picks the path; properties that must hold for any input trap when broken.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "titleproto/command_common.h"
#include "titleproto/mvr_records.h"
#include "titleproto/netdata_binary.h"
#include "titleproto/netdata_text.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

template <class R> std::vector<uint8_t> image(const R& r) {
    std::vector<uint8_t> b(R::binary_size());
    netdata::Serializer s(b.data(), uint32_t(b.size()));
    r.write_binary(s);
    return b;
}

// Whatever a parse leaves in a record, building it and parsing that back gives the same.
template <class R> void text_path(std::string_view in) {
    R r;
    r.parse_text(in);
    std::string block;
    try {
        block = r.build_text();
    } catch (...) {
        check(false);
    }
    check(block.find_first_of("&=") == std::string::npos);
    R back;
    check(back.parse_text(block) == 0);
    std::vector<uint8_t> a, b;
    try {
        a = image(r);
        b = image(back);
        check(a == b);
    } catch (const std::overflow_error&) {
        // a parsed text longer than its binary field: the text form has no limit
    }
}

template <class R> void binary_path(const uint8_t* data, size_t size) {
    R r;
    netdata::Deserializer d(data, uint32_t(size));
    try {
        r.read_binary(d);
    } catch (const std::underflow_error&) {
        check(size < R::binary_size());
        return;
    }
    check(d.consumed() == R::binary_size());
    auto a = image(r);
    R again;
    netdata::Deserializer d2(a.data(), uint32_t(a.size()));
    again.read_binary(d2);
    check(image(again) == a);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t mode = data[0] % 8;
    ++data;
    --size;
    std::string_view in(reinterpret_cast<const char*>(data), size);
    switch (mode) {
    case 0: text_path<MvrCard>(in); break;
    case 1: text_path<MvrFriendInfo>(in); text_path<CommandCommon>(in); break;
    case 2: {
        MvrRule rule;  // floats do not round-trip exactly in text: parse only
        rule.parse_text(in);
        MvrEventParam ep;
        ep.parse_text(in);
        break;
    }
    case 3: {
        auto pairs = split_to_shared_array(in, "&");
        for (int32_t i = 0; i < pairs.size(); ++i) {
            auto kv = split_to_shared_array(pairs[i], "=");
            check(kv.size() >= 1);
            if (kv.size() == 2) netdata_decode_text(kv[1]);
        }
        break;
    }
    case 4: {
        std::string dec = netdata_url_decode(in);
        check(dec.size() <= in.size());
        check(netdata_url_decode(netdata_url_encode(in)) == in);
        std::string enc = netdata_encode_text(in);
        check(enc.find("del") == std::string::npos);
        check(netdata_decode_text(enc) == in);
        check(netdata_unescape_text(netdata_escape_text(in)) == in);
        break;
    }
    case 5: {
        netdata_atoi(in);
        bool ok = true;
        netdata_parse_int64(in, ok);
        float f = netdata_decode_float(in);
        if (f == f) {
            float g = netdata_decode_float(netdata_float_text(f));
            (void)g;
        }
        for (int n = -1; n < 8; ++n) {
            int p = netdata_find_separator(n, in);
            check(p >= -1 && p <= int(size));
        }
        break;
    }
    case 6: binary_path<MvrCard>(data, size); binary_path<MvrRule>(data, size); break;
    case 7: binary_path<MvrFriendInfo>(data, size); binary_path<MvrEventParam>(data, size); binary_path<CommandCommon>(data, size); break;
    }
    return 0;
}
