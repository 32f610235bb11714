// Writers of robot data and scene-object files (demo data and test fixtures).
#include "model/robdata_write.h"

#include <algorithm>

#include "base/bytes.h"

namespace {

// Serialises robot data and scene-object descriptions into one growing byte vector, where links
// between blocks are offsets from its start. The writers reserve a zero-filled block, fill it by
// offset and append whatever it refers to behind it, so fields left unwritten read as 0, which
// also stands for an absent list. Offsets are used because growth may move the storage: a pointer
// kept across `reserve` or `str` would dangle. The two public functions each start a fresh buffer
// with a header, so no later block lands at offset 0. The `u32`, `u16` and `f32` setters check no
// bounds; the space must be reserved first.
struct Buf {
    std::vector<uint8_t> b;
    uint32_t reserve(size_t n) {
        const uint32_t at = uint32_t(b.size());
        b.resize(b.size() + n, 0);
        return at;
    }
    uint32_t str(const std::string& s) {
        const uint32_t at = reserve(s.size() + 1);
        std::copy(s.begin(), s.end(), b.begin() + at);
        return at;
    }
    void u32(uint32_t at, uint32_t v) { bytes::put_u32le(b.data() + at, v); }
    void u16(uint32_t at, uint16_t v) { bytes::put_u16le(b.data() + at, v); }
    void f32(uint32_t at, float v) { bytes::put_f32le(b.data() + at, v); }
};

// Returns 0 for an empty list, which the group record stores as its missing offset. Records are 16
// bytes apart with the second half left zero: item 1 has its texture offset at +16 and its suffix
// offset at +20.
uint32_t write_items(Buf& w, const std::vector<RobWriteItem>& items) {
    if (items.empty()) return 0;
    const uint32_t at = w.reserve(16 * items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        // The strings go behind the whole record array, which was reserved in one piece so that
        // the records stay contiguous.
        const uint32_t t = w.str(items[i].texture), s = w.str(items[i].suffix);
        w.u32(at + 16 * uint32_t(i), t);
        w.u32(at + 16 * uint32_t(i) + 4, s);
    }
    return at;
}

}  // namespace

// The header holds six block offsets. A kind that is not present keeps offset 0, and entries of
// `kinds` past the sixth are ignored.
std::vector<uint8_t> rob_data_write(const std::vector<RobWriteKind>& kinds) {
    Buf w;
    w.reserve(24);
    for (size_t k = 0; k < kinds.size() && k < 6; ++k) {
        if (!kinds[k].present) continue;
        const uint32_t block = w.reserve(16 * 7);
        w.u32(uint32_t(4 * k), block);
        for (int s = 0; s < 7; ++s) {
            // A copy, because the entries and their groups are sorted below while the input is
            // const.
            std::vector<RobWriteEntry> list = kinds[k].slots[s];
            if (list.empty()) continue;
            // Entries with equal names are both written, but std::sort gives no promise about
            // their order.
            std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
            const uint32_t arr = w.reserve(32 * list.size());
            // Slot records are 16 bytes: for slot 2 the count lands at block + 36 and the array
            // offset at block + 44. An empty slot keeps zeros in both.
            w.u32(block + 16 * uint32_t(s) + 4, uint32_t(list.size()));
            w.u32(block + 16 * uint32_t(s) + 12, arr);
            for (size_t i = 0; i < list.size(); ++i) {
                RobWriteEntry& e = list[i];
                const uint32_t at = arr + 32 * uint32_t(i);
                // The string is appended before `u32` runs, and `u32` fetches the data pointer
                // itself, so the write goes to the storage as it is after growing.
                w.u32(at, w.str(e.name));
                std::sort(e.groups.begin(), e.groups.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
                if (!e.groups.empty()) {
                    const uint32_t g = w.reserve(16 * e.groups.size());
                    w.u32(at + 12, uint32_t(e.groups.size()));
                    w.u32(at + 16, g);
                    for (size_t j = 0; j < e.groups.size(); ++j) {
                        const RobWriteGroup& gr = e.groups[j];
                        const uint32_t ga = g + 16 * uint32_t(j);
                        w.u32(ga, w.str(gr.name));
                        w.u32(ga + 4, write_items(w, gr.a));
                        w.u32(ga + 8, write_items(w, gr.b));
                        // The low byte is rebuilt from the list sizes, a in the low four bits and
                        // b in the high four. With word 0x1000, two items in a and one in b the
                        // result is 0x1012. A longer list is still written whole, but its count
                        // stays at 15 so that it cannot spill into the neighbouring bits.
                        w.u32(ga + 12, (gr.word & ~0xFFu) | uint32_t(std::min<size_t>(gr.a.size(), 15)) |
                                           uint32_t(std::min<size_t>(gr.b.size(), 15)) << 4);
                    }
                }
                if (!e.booster.empty()) {
                    // Of the 20 bytes only the first word, the name offset, is filled.
                    const uint32_t bo = w.reserve(20);
                    w.u32(at + 20, bo);
                    w.u32(bo, w.str(e.booster));
                }
                if (!e.locators.empty()) {
                    const uint32_t lo = w.reserve(40 * e.locators.size());
                    w.u32(at + 24, uint32_t(e.locators.size()));
                    w.u32(at + 28, lo);
                    for (size_t j = 0; j < e.locators.size(); ++j) {
                        const RobWriteLocator& l = e.locators[j];
                        const uint32_t la = lo + 40 * uint32_t(j);
                        // Negative values keep their 16-bit pattern through the cast.
                        w.u16(la, uint16_t(l.type));
                        w.u16(la + 2, uint16_t(l.bone));
                        for (int c = 0; c < 3; ++c) {
                            w.f32(la + 4 + 4 * uint32_t(c), l.pos[c]);
                            w.f32(la + 16 + 4 * uint32_t(c), l.angles[c]);
                        }
                    }
                }
            }
        }
    }
    return w.b;
}

namespace {

// Counts the nodes with their descendants: one root with two leaf children gives 3.
int32_t count_nodes(const std::vector<OsoWriteNode>& nodes) {
    int32_t n = 0;
    for (const auto& x : nodes) n += 1 + count_nodes(x.children);
    return n;
}

uint32_t write_channels(Buf& w, const std::vector<OsoWriteChannel>& channels) {
    if (channels.empty()) return 0;
    // One record more than there are channels, for the end mark written after the loop.
    const uint32_t list = w.reserve(12 * (channels.size() + 1));
    for (size_t c = 0; c < channels.size(); ++c) {
        const OsoWriteChannel& ch = channels[c];
        const uint32_t ca = list + 12 * uint32_t(c);
        w.u16(ca, uint16_t(ch.kind));
        w.b[ca + 3] = uint8_t(ch.mode);
        w.u32(ca + 4, uint32_t(ch.keys.size()));
        // A channel without keys reserves nothing, so its offset is nonzero and points at whatever
        // is appended next; the key count of 0 is what tells it apart.
        const uint32_t keys = w.reserve(16 * ch.keys.size());
        w.u32(ca + 8, keys);
        for (size_t k = 0; k < ch.keys.size(); ++k)
            for (int f = 0; f < 4; ++f) w.f32(keys + 16 * uint32_t(k) + 4 * uint32_t(f), ch.keys[k][size_t(f)]);
    }
    w.u16(list + 12 * uint32_t(channels.size()), 0xFFFF);
    return list;
}

uint32_t write_textures(Buf& w, const std::vector<std::string>& names) {
    if (names.empty()) return 0;
    // The block has five 8-byte slots however many names come in. For two names, the second empty,
    // slot 0 gets an offset and the marker, slot 1 the marker alone, and slots 2 to 4 stay zero.
    const uint32_t at = w.reserve(40);
    for (size_t i = 0; i < names.size() && i < 5; ++i) {
        if (!names[i].empty()) w.u32(at + 8 * uint32_t(i), w.str(names[i]));
        w.u32(at + 8 * uint32_t(i) + 4, 0xFFFFFFFFu);
    }
    return at;
}

uint32_t write_shapes(Buf& w, const std::vector<OsoWriteShape>& shapes) {
    if (shapes.empty()) return 0;
    // The extra record stays zero and closes the list.
    const uint32_t list = w.reserve(16 * (shapes.size() + 1));
    for (size_t i = 0; i < shapes.size(); ++i) {
        const OsoWriteShape& s = shapes[i];
        const uint32_t at = list + 16 * uint32_t(i);
        w.b[at] = s.kind;
        w.b[at + 1] = s.flags;
        w.b[at + 3] = s.group;
        // Kind 2 points to four sphere floats; every other kind points to a 12-byte model record,
        // whose name offset stays 0 when no model is named.
        if (s.kind == 2) {
            const uint32_t d = w.reserve(16);
            for (int c = 0; c < 4; ++c) w.f32(d + 4 * uint32_t(c), s.sphere[c]);
            w.u32(at + 8, d);
        } else {
            const uint32_t d = w.reserve(12);
            w.u32(d, s.model_flags);
            if (!s.model.empty()) w.u32(d + 8, w.str(s.model));
            w.u32(at + 8, d);
        }
    }
    return list;
}

// Writes a sibling chain; returns the offset of its first node.
uint32_t write_chain(Buf& w, const std::vector<OsoWriteNode>& nodes) {
    uint32_t first = 0, prev = 0;
    for (const OsoWriteNode& n : nodes) {
        const uint32_t at = w.reserve(92);
        // 0 can mean "no previous node" because the file header already occupies the start of the
        // buffer.
        if (prev)
            w.u32(prev + 56, at);
        else
            first = at;
        prev = at;
        w.u32(at, n.flags);
        if (!n.mesh.empty()) w.u32(at + 4, w.str(n.mesh));
        // Must follow the write of `flags`, whose top byte it replaces: flags 0x12000004 with 2
        // frames per step is stored as 0x02000004.
        w.b[at + 3] = n.frames_per_step;
        w.u16(at + 50, uint16_t(n.switch_count));
        w.u32(at + 60, write_channels(w, n.channels));
        w.u32(at + 68, write_textures(w, n.textures));
        w.u32(at + 72, write_shapes(w, n.shapes));
        w.u32(at + 8, 0xFFFFFFFFu);
        for (int c = 0; c < 3; ++c) {
            w.f32(at + 12 + 4 * uint32_t(c), n.pos[c]);
            w.f32(at + 24 + 4 * uint32_t(c), n.rot[c]);
            w.f32(at + 36 + 4 * uint32_t(c), n.scale[c]);
        }
        if (!n.name.empty()) w.u32(at + 64, w.str(n.name));
        for (int c = 0; c < 4; ++c) w.f32(at + 76 + 4 * uint32_t(c), n.sphere[c]);
        // Children form a chain of their own, linked from +52, while +56 links siblings. The
        // recursion goes as deep as the tree.
        if (!n.children.empty()) w.u32(at + 52, write_chain(w, n.children));
    }
    return first;
}

}  // namespace

std::vector<uint8_t> oso_file_write(const std::vector<OsoWriteDesc>& descs) {
    Buf w;
    // One offset more than there are descriptions; the last stays 0 and ends the list.
    const uint32_t header = w.reserve(4 * (descs.size() + 1));
    for (size_t i = 0; i < descs.size(); ++i) {
        const OsoWriteDesc& d = descs[i];
        const uint32_t at = w.reserve(48);
        w.u32(header + 4 * uint32_t(i), at);
        // The declared total covers the trees of every entry plus `extra_nodes`, so it can differ
        // from the sum of the per-entry counts.
        int32_t total = d.extra_nodes;
        for (const auto& e : d.entries) total += count_nodes(e.roots);
        w.u32(at, uint32_t(d.entries.size()));
        w.u32(at + 8, uint32_t(total));
        w.u32(at + 32, w.str(d.name));
        if (!d.materials.empty()) {
            const uint32_t mt = w.reserve(8), recs = w.reserve(16 * d.materials.size());
            w.u32(at + 44, mt);
            w.u32(mt, uint32_t(d.materials.size()));
            w.u32(mt + 4, recs);
            for (size_t m = 0; m < d.materials.size(); ++m) {
                const OsoWriteMaterial& mat = d.materials[m];
                const uint32_t ma = recs + 16 * uint32_t(m);
                w.u16(ma, uint16_t(mat.key));
                if (!mat.name.empty()) w.u32(ma + 4, w.str(mat.name));
                w.u32(ma + 8, write_channels(w, mat.channels));
                w.u32(ma + 12, write_textures(w, mat.textures));
            }
        }
        // Comes after the name and materials, so a description without entries still carries both
        // and keeps 0 as its entry offset.
        if (d.entries.empty()) continue;
        const uint32_t arr = w.reserve(96 * d.entries.size());
        w.u32(at + 4, arr);
        for (size_t e = 0; e < d.entries.size(); ++e) {
            const OsoWriteEntry& en = d.entries[e];
            const uint32_t ea = arr + 96 * uint32_t(e);
            w.u32(ea, uint32_t(en.kind));
            w.u32(ea + 4, uint32_t(count_nodes(en.roots)));
            w.f32(ea + 12, en.start);
            w.f32(ea + 16, en.end);
            // The table fills the last 64 bytes of the 96-byte entry; the limit keeps a longer one
            // out of the next entry.
            for (size_t k = 0; k < en.index_table.size() && k < 64; ++k) w.b[ea + 32 + k] = en.index_table[k];
            if (!en.roots.empty()) w.u32(ea + 8, write_chain(w, en.roots));
            if (!en.motions.empty()) {
                const uint32_t mo = w.reserve(16 * en.motions.size());
                w.u32(ea + 20, uint32_t(en.motions.size()));
                w.u32(ea + 24, mo);
                for (size_t m = 0; m < en.motions.size(); ++m) {
                    // Motions beyond the end of `motion_times` get flags 0, start 0 and end 1. The
                    // flags travel as a float and become an integer when stored.
                    const std::array<float, 3> t = m < en.motion_times.size() ? en.motion_times[m]
                                                                              : std::array<float, 3>{0, 0, 1};
                    w.u32(mo + 16 * uint32_t(m), uint32_t(t[0]));
                    w.f32(mo + 16 * uint32_t(m) + 4, t[1]);
                    w.f32(mo + 16 * uint32_t(m) + 8, t[2]);
                    w.u32(mo + 16 * uint32_t(m) + 12, w.str(en.motions[m]));
                }
            }
        }
    }
    return w.b;
}
