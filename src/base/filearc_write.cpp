// .pfa writer: header, sorted directory with the names inside it, then members.
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "base/bytes.h"
#include "base/filearc.h"

namespace {

// Builds .pfa images wholly in memory. pfa_member first turns data into its stored form, through
// deflate_bytes when compression is asked for. pfa_write then takes those members, sorts them and
// lays out a 16-byte header, 16 bytes of directory entry per member, the names, and last the
// stored bytes. Offsets written to the directory count from the start of the image.
constexpr uint32_t kMagic = 0x31414650;  // "PFA1": the reader ignores the first word

std::vector<uint8_t> deflate_bytes(const std::vector<uint8_t>& in, int window_bits) {
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (deflateInit2(&zs, 9, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    std::vector<uint8_t> out(deflateBound(&zs, uLong(in.size())) + 32);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = uInt(in.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    // The output buffer covers deflateBound, so one Z_FINISH call can complete the stream; any
    // other result yields an empty vector, which pfa_member turns into raw storage.
    int rc = deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return rc == Z_STREAM_END ? out : std::vector<uint8_t>{};
}

}  // namespace

PfaMember pfa_member(const std::string& name, const std::vector<uint8_t>& data, PfaStorage how) {
    PfaMember m;
    m.name = name;
    m.size = uint32_t(data.size());
    // In zlib's window bits, 31 is a 15-bit window plus 16 for a gzip wrapper, and -15 is the same
    // window with no wrapper.
    if (how != PFA_RAW && !data.empty()) m.stored = deflate_bytes(data, how == PFA_GZIP ? 31 : -15);
    if (how == PFA_RAW || m.stored.empty() || m.stored.size() == data.size()) m.stored = data;
    return m;
}

std::vector<uint8_t> pfa_write(std::vector<PfaMember> members) {
    std::sort(members.begin(), members.end(), [](const PfaMember& a, const PfaMember& b) {
        return std::strcmp(a.name.c_str(), b.name.c_str()) < 0;
    });
    // Sorting has put equal names side by side, so comparing neighbours finds every repeat.
    for (size_t i = 1; i < members.size(); ++i)
        if (members[i].name == members[i - 1].name) return {};
    const uint32_t count = uint32_t(members.size());
    const uint32_t dir_offset = 16;
    uint32_t dir_size = count * 16;
    for (const PfaMember& m : members) dir_size += uint32_t(m.name.size() + 1);
    std::vector<uint8_t> v(16 + dir_size, 0);
    bytes::put_u32le(v.data(), kMagic);
    bytes::put_u32le(v.data() + 4, count);
    bytes::put_u32le(v.data() + 8, dir_offset);
    bytes::put_u32le(v.data() + 12, dir_size);
    // With two members the first name lands at 16 + 32 = 48; if it is "a", the next starts at 50.
    uint32_t name_at = dir_offset + count * 16;
    for (uint32_t i = 0; i < count; ++i) {
        const PfaMember& m = members[i];
        uint8_t* e = v.data() + dir_offset + i * 16;
        bytes::put_u32le(e, name_at);
        // The image's current size is where this member's bytes will be appended. The entry must
        // be filled before that insert, which may reallocate v and leave e dangling.
        bytes::put_u32le(e + 4, uint32_t(v.size()));
        bytes::put_u32le(e + 8, m.size);
        bytes::put_u32le(e + 12, uint32_t(m.stored.size()));
        std::memcpy(v.data() + name_at, m.name.c_str(), m.name.size() + 1);
        name_at += uint32_t(m.name.size() + 1);
        v.insert(v.end(), m.stored.begin(), m.stored.end());
    }
    return v;
}
