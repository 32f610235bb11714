// Writer of the avatar data file.
#include "model/avatar_write.h"

#include "base/bytes.h"

// Lays the records out as one little-endian byte image: a 40-byte header of five count and offset
// pairs, five fixed-size tables, then the names, offset arrays and colours the tables refer to.
// Table space is reserved first, so a record's offset is known before its content is written;
// variable data is then appended and its offset stored back into the record. Offsets count from
// the start of the image, and bytes that no line sets stay zero. A hand-built demo gives a small
// input for it.
std::vector<uint8_t> avatar_write(const AvatarData& d) {
    std::vector<uint8_t> out(40, 0);
    // Positions are kept as indices, not pointers, because each append may move the vector's
    // storage.
    auto put32 = [&](size_t at, uint32_t v) { bytes::put_u32le(out.data() + at, v); };
    auto grow = [&](size_t n) {
        const size_t at = out.size();
        out.resize(at + n, 0);
        return at;
    };
    auto text = [&](const std::string& s) {
        const size_t at = out.size();
        out.insert(out.end(), s.begin(), s.end());
        out.push_back(0);
        return uint32_t(at);
    };
    size_t list_total = 0;
    for (const AvatarPart& p : d.parts) list_total += p.lists.size();
    // The order of these calls fixes the layout. The demo's 1 group, 1 default, 2 parts, 2 lists
    // and 3 layers put the tables at 40, 72, 88, 136 and 152, and the first name at 212.
    const size_t go = grow(32 * d.groups.size()), dof = grow(16 * d.defaults.size());
    const size_t po = grow(24 * d.parts.size()), lo = grow(8 * list_total), yo = grow(20 * d.layers.size());
    const uint32_t counts[5] = {uint32_t(d.groups.size()), uint32_t(d.defaults.size()), uint32_t(d.parts.size()),
                                uint32_t(list_total), uint32_t(d.layers.size())};
    const size_t offs[5] = {go, dof, po, lo, yo};
    for (int k = 0; k < 5; ++k) {
        put32(8 * size_t(k), counts[k]);
        // An empty table gets offset 0, not the position of whatever follows it.
        put32(8 * size_t(k) + 4, counts[k] ? uint32_t(offs[k]) : 0);
    }
    for (size_t i = 0; i < d.layers.size(); ++i) {
        const AvatarLayer& l = d.layers[i];
        const uint32_t name = text(l.name);
        const size_t r = yo + 20 * i;
        // sprite_id is not saved: this field gets all ones and the name identifies the sprite.
        put32(r, 0xFFFFFFFFu);
        put32(r + 4, uint32_t(l.order));
        put32(r + 8, name);
        bytes::put_u16le(&out[r + 12], uint16_t(l.x));
        bytes::put_u16le(&out[r + 14], uint16_t(l.y));
        out[r + 16] = uint8_t(l.filter);
        out[r + 18] = l.tinted;
        out[r + 19] = l.first_blend;
    }
    size_t list_no = 0;
    for (size_t i = 0; i < d.parts.size(); ++i) {
        const AvatarPart& p = d.parts[i];
        const size_t arr = grow(4 * p.lists.size());
        for (size_t k = 0; k < p.lists.size(); ++k) {
            // list_no runs on across the parts, so each list takes the next record of the one
            // shared table.
            const size_t rec = lo + 8 * list_no++;
            const size_t lay = grow(4 * p.lists[k].size());
            // A layer index becomes its record's offset: demo index 2 gives 152 + 40 = 192.
            // Indices must lie within d.layers; they are not checked here.
            for (size_t j = 0; j < p.lists[k].size(); ++j) put32(lay + 4 * j, uint32_t(yo + 20 * size_t(p.lists[k][j])));
            put32(rec, uint32_t(p.lists[k].size()));
            put32(rec + 4, uint32_t(lay));
            put32(arr + 4 * k, uint32_t(rec));
        }
        const size_t r = po + 24 * i;
        put32(r + 4, uint32_t(p.lists.size()));
        put32(r + 8, p.lists.empty() ? 0 : uint32_t(arr));
        out[r + 12] = p.kind;
        out[r + 13] = p.group;
        out[r + 14] = p.variant;
        out[r + 16] = p.flags;
    }
    // The six codes fill 12 of each record's 16 bytes.
    for (size_t i = 0; i < d.defaults.size(); ++i)
        for (size_t k = 0; k < 6; ++k) bytes::put_u16le(&out[dof + 16 * i + 2 * k], d.defaults[i][k]);
    for (size_t i = 0; i < d.groups.size(); ++i) {
        const AvatarGroup& g = d.groups[i];
        const uint32_t bank = text(g.bank);
        const size_t cols = grow(4 * g.colours.size());
        for (size_t k = 0; k < g.colours.size(); ++k) put32(cols + 4 * k, g.colours[k]);
        const size_t r = go + 32 * i;
        put32(r + 4, bank);
        put32(r + 8, uint32_t(g.default_set));
        bytes::put_u16le(&out[r + 20], uint16_t(g.anchor[0]));
        bytes::put_u16le(&out[r + 22], uint16_t(g.anchor[1]));
        put32(r + 24, uint32_t(g.colours.size()));
        put32(r + 28, g.colours.empty() ? 0 : uint32_t(cols));
    }
    return out;
}

AvatarData avatar_demo_data() {
    AvatarData d;
    AvatarGroup g;
    g.bank = "spr_avatar_demo.bin";
    g.default_set = 0;
    g.anchor[0] = 128;
    g.anchor[1] = 256;
    g.colours = {0xFFE0B090u, 0xFF906040u};
    d.groups.push_back(g);
    d.layers = {{-1, 10, "AVT_DEMO_BASE", 64, 32, -1, 1, 1},
                {-1, 30, "AVT_DEMO_HAIR", 64, 16, -1, 0, 0},
                {-1, 20, "AVT_DEMO_EYES", 96, 96, 1, 0, 0}};
    AvatarPart base;
    base.lists = {{0}};
    base.kind = 0;
    base.flags = 1;
    AvatarPart hair;
    // These two layers have order values 30 and 20, so list position and order differ.
    hair.lists = {{1, 2}};
    hair.kind = 1;
    d.parts = {base, hair};
    d.defaults.push_back({0, 1, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF});
    return d;
}
