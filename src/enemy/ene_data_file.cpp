// Reading and writing the enemy data file image. Records are read field by field; every
// offset is checked to hold its whole record inside the image before it is read.
#include <algorithm>
#include <cstring>

#include "base/bytes.h"
#include "enemy/ene_data.h"

namespace {

// Turns the bytes of an enemy data image into EneData and back. ene_data_parse goes from the
// header to the stage rows and group sets, and each nested reader has its span checked by
// ImgReader before it reads fields at fixed distances from the record start. A failure returns
// false up through the callers until ene_data_parse empties the output and hands over the first
// reason noted. ene_data_write goes the other way: it appends zeroed records to a Writer and
// patches their offsets into the parent record. Both directions share these record sizes and the
// same field distances, so a layout change has to be made in both.
constexpr size_t kHeader = 20, kRow = 44, kRoute = 20, kCurve = 8, kKey = 16, kWindow = 12, kPlace = 28,
                 kPair = 8, kSet = 32, kGroup = 24, kMember = 16;
// Records may share offsets; the bytes read in all stay below this many times the image.
constexpr uint64_t kBudgetFactor = 16;

// The accessors i32, u32 and f32 do no checking of their own, so a caller has to get true from
// span for the record first. Offsets count from the start of the image.
struct ImgReader {
    const uint8_t* p;
    size_t size;
    uint64_t budget;
    std::string why;

    // Keeps the first reason only, so the innermost failure is the one reported. It returns false
    // so that a reader can fail and leave in one statement.
    bool fail(const std::string& w) {
        if (why.empty()) why = w;
        return false;
    }
    // A record list of `count` entries of `elem` bytes at `off` (count 0 needs nothing).
    bool span(uint32_t off, int64_t count, size_t elem, const char* what) {
        // An empty list passes with whatever offset it has, even 0, so true for a count of 0 gives
        // no right to read at off.
        if (count <= 0) return true;
        const uint64_t bytes = uint64_t(count) * elem;
        // The offset is compared with the size first, so size - off cannot wrap, and no sum of
        // offset and length is formed that could overflow. With a size of 100 and an offset of 80,
        // 20 bytes pass and 21 are refused.
        if (off == 0 || off >= size || bytes > size - off) return fail(std::string(what) + ": offset or count past the end");
        // Bounds alone do not limit the work, since many records may point at one long list and
        // each would get its own copy. Every accepted span is therefore charged here: an image of
        // 1000 bytes may have 16 * 1000 + 4096 = 20096 bytes read in all.
        if (bytes > budget) return fail(std::string(what) + ": shared records read too often");
        budget -= bytes;
        return true;
    }
    int32_t i32(size_t at) const { return int32_t(bytes::get_u32le(p + at)); }
    uint32_t u32(size_t at) const { return bytes::get_u32le(p + at); }
    float f32(size_t at) const { return bytes::get_f32le(p + at); }
};

// A negative stored count is taken as an empty list. The result is 64 bits wide, so products with
// record sizes do not overflow.
int64_t positive(int32_t v) { return v > 0 ? v : 0; }

// The caller has already spanned the 20 bytes at `at`. A curve offset of 0 leaves has_curves
// false, which is not the same as a curve table whose curves have no keys; the writer keeps the
// two apart.
bool read_route(ImgReader& r, size_t at, EneRoute& out) {
    out.length = r.i32(at);
    out.divisor = r.i32(at + 4);
    const uint32_t curves = r.u32(at + 8);
    if (curves != 0) {
        if (!r.span(curves, ENE_ROUTE_CURVES, kCurve, "route curves")) return false;
        out.has_curves = true;
        for (int c = 0; c < ENE_ROUTE_CURVES; ++c) {
            const size_t ca = curves + size_t(c) * kCurve;
            const int64_t n = positive(r.i32(ca));
            const uint32_t keys = r.u32(ca + 4);
            if (keys == 0 || n == 0) continue;   // no keys: the curve reads 0
            if (n > 32767) return r.fail("route curve: too many keys");
            if (!r.span(keys, n, kKey, "route curve keys")) return false;
            out.curves[c].keys.resize(size_t(n));
            for (int64_t k = 0; k < n; ++k) {
                const size_t ka = keys + size_t(k) * kKey;
                out.curves[c].keys[size_t(k)] = {r.f32(ka), r.f32(ka + 4), r.f32(ka + 8), r.f32(ka + 12)};
            }
        }
    }
    // A count without an offset, or an offset without a count, means no windows and is not an
    // error.
    const int64_t wn = positive(r.i32(at + 12));
    const uint32_t wo = r.u32(at + 16);
    if (wn > 0 && wo != 0) {
        if (!r.span(wo, wn, kWindow, "route windows")) return false;
        out.windows.resize(size_t(wn));
        for (int64_t w = 0; w < wn; ++w) {
            const size_t wa = wo + size_t(w) * kWindow;
            out.windows[size_t(w)] = {r.i32(wa), r.i32(wa + 4), r.i32(wa + 8)};
        }
    }
    return true;
}

bool read_routes(ImgReader& r, int32_t count, uint32_t off, std::vector<EneRoute>& out) {
    const int64_t n = positive(count);
    if (n == 0 || off == 0) return true;   // no list
    // The span check comes before the resize, so a wild count is refused before memory is reserved
    // for it. The records lie 20 bytes apart: a list at 100 has its routes at 100, 120, 140.
    if (!r.span(off, n, kRoute, "route list")) return false;
    out.resize(size_t(n));
    for (int64_t i = 0; i < n; ++i)
        if (!read_route(r, off + size_t(i) * kRoute, out[size_t(i)])) return false;
    return true;
}

// The block is a count and an offset, 8 bytes in all. Unlike a route list, a positive count with
// offset 0 is refused here, which keeps entries.size() equal to count.
bool read_placements(ImgReader& r, uint32_t block, EnePlacementBlock& out) {
    if (!r.span(block, 1, 8, "placement block")) return false;
    out.count = int32_t(positive(r.i32(block)));
    const uint32_t off = r.u32(block + 4);
    if (out.count == 0) return true;
    if (off == 0) return r.fail("placement block: entries missing");
    if (!r.span(off, out.count, kPlace, "placement entries")) return false;
    out.entries.resize(size_t(out.count));
    for (int32_t i = 0; i < out.count; ++i) {
        const size_t a = off + size_t(i) * kPlace;
        EnePlacement& e = out.entries[size_t(i)];
        for (int k = 0; k < 3; ++k) {
            e.pos[k] = r.f32(a + 4 * size_t(k));
            e.rot[k] = r.f32(a + 12 + 4 * size_t(k));
        }
        // The two step bytes follow six floats, so they sit at 24 and 25. Bytes 26 and 27 of the
        // 28 are not read.
        e.group = r.p[a + 24];
        e.step = r.p[a + 25];
    }
    return true;
}

// Fills one row from its 44 bytes. For blocks B to E the has_ flag says only that the offset was
// not 0; the list inside may still be empty. The director's has_block relies on that difference,
// as it asks for a plant count for B but only for the flag of C and D.
bool read_row(ImgReader& r, size_t at, EneStageRow& row) {
    row.stage = r.i32(at);
    row.enemy_team = r.i32(at + 4);
    row.stage_mode = r.i32(at + 8);
    if (!read_routes(r, r.i32(at + 12), r.u32(at + 16), row.routes)) return false;
    const int64_t fn = positive(r.i32(at + 20));
    const uint32_t fo = r.u32(at + 24);
    // The floor count is in floats and not in triangles, so one triangle is stored as 9 and takes
    // 36 bytes.
    if (fn > 0 && fo != 0) {
        if (!r.span(fo, fn, 4, "floor block")) return false;
        row.floor.resize(size_t(fn));
        for (int64_t i = 0; i < fn; ++i) row.floor[size_t(i)] = r.f32(fo + 4 * size_t(i));
    }
    if (const uint32_t b = r.u32(at + 28)) {
        row.has_b = true;
        if (!read_placements(r, b, row.b)) return false;
    }
    if (const uint32_t c = r.u32(at + 32)) {
        row.has_c = true;
        if (!r.span(c, 1, 8, "block C")) return false;
        if (!read_routes(r, r.i32(c), r.u32(c + 4), row.c.routes)) return false;
    }
    if (const uint32_t d = r.u32(at + 36)) {
        row.has_d = true;
        if (!read_placements(r, d, row.d)) return false;
    }
    if (const uint32_t e = r.u32(at + 40)) {
        row.has_e = true;
        if (!r.span(e, 1, 8, "block E")) return false;
        const int64_t n = positive(r.i32(e));
        const uint32_t off = r.u32(e + 4);
        if (n > 0 && off != 0) {
            if (!r.span(off, n, 8, "step sets")) return false;
            // Sized for all sets before any is read. A set without steps is skipped below but
            // keeps its empty place, so entry n still belongs to main route n.
            row.e.resize(size_t(n));
            for (int64_t i = 0; i < n; ++i) {
                const size_t ea = off + size_t(i) * 8;
                const int64_t sn = positive(r.i32(ea));
                const uint32_t so = r.u32(ea + 4);
                if (sn == 0 || so == 0) continue;
                if (!r.span(so, sn, ENE_WALKER_STEP_SIZE, "walker steps")) return false;
                auto& steps = row.e[size_t(i)].steps;
                steps.resize(size_t(sn));
                for (int64_t s = 0; s < sn; ++s)
                    std::memcpy(steps[size_t(s)].data(), r.p + so + size_t(s) * ENE_WALKER_STEP_SIZE,
                                ENE_WALKER_STEP_SIZE);
            }
        }
    }
    return true;
}

// Reads the 24 bytes of a group and its members. The single-byte fields sit at 12 and at 18 to 22;
// bytes 13 to 17 and 23 are neither read here nor set by the writer. A group with no members is
// accepted.
bool read_group(ImgReader& r, size_t at, EneGroup& g) {
    const int64_t n = positive(r.i32(at));
    const uint32_t mo = r.u32(at + 4);
    if (n > 0 && mo == 0) return r.fail("group: members missing");
    if (n > 32) return r.fail("group: more than 32 members");   // member index holds 5 bits
    if (!r.span(mo, n, kMember, "group members")) return false;
    g.members.resize(size_t(n));
    for (int64_t i = 0; i < n; ++i) {
        const size_t a = mo + size_t(i) * kMember;
        g.members[size_t(i)] = {r.i32(a), r.i32(a + 4), r.i32(a + 8), r.i32(a + 12)};
    }
    g.event_type = r.i32(at + 8);
    g.flags = r.p[at + 12];
    g.level = r.p[at + 18];
    g.weight = r.p[at + 19];
    g.size = r.p[at + 20];
    g.side = r.p[at + 21];
    g.subkind_mask = r.p[at + 22];
    return true;
}

}  // namespace

bool ene_data_parse(const uint8_t* data, size_t size, EneData* out, std::string* why) {
    *out = EneData{};
    // Only stores the pointer, so a null image is not touched before the test below.
    ImgReader r{data, size, kBudgetFactor * uint64_t(size) + 4096, {}};
    // Empties the output again, so a caller never sees half-read data. A reason noted by the
    // reader wins over the text given here, which is why calls after a failed reader pass an empty
    // one.
    auto refuse = [&](const std::string& w) {
        *out = EneData{};
        if (why) *why = r.why.empty() ? w : r.why;
        return false;
    };
    if (!data || size < kHeader) return refuse("shorter than the header");
    if (r.u32(0) != ENE_DATA_MAGIC) return refuse("wrong magic");
    const int64_t rows = positive(r.i32(4)), sets = positive(r.i32(12));
    const uint32_t row_off = r.u32(8), set_off = r.u32(16);
    // Both table offsets have to be set even when their counts are 0.
    if (row_off == 0 || set_off == 0) return refuse("a table offset is 0");
    if (!r.span(row_off, rows, kRow, "stage rows")) return refuse("");
    out->stages.resize(size_t(rows));
    for (int64_t i = 0; i < rows; ++i)
        if (!read_row(r, row_off + size_t(i) * kRow, out->stages[size_t(i)])) return refuse("");
    if (!r.span(set_off, sets, kSet, "group sets")) return refuse("");
    out->group_sets.resize(size_t(sets));
    for (int64_t s = 0; s < sets; ++s) {
        for (int lv = 0; lv < 4; ++lv) {
            // Each set is four count and offset pairs, one per level. Level 2 of set 1 lies at
            // set_off + 32 + 16.
            const size_t pa = set_off + size_t(s) * kSet + size_t(lv) * kPair;
            const int64_t n = positive(r.i32(pa));
            const uint32_t go = r.u32(pa + 4);
            // Only set 0 is held to 127 groups, whether or not its pair has groups stored.
            if (s == 0 && n > ENE_GROUPS_MAX) return refuse("group set 0 holds more than 127 groups");
            // The stored count is ignored in this case, and the level keeps an empty group list.
            if (go == 0) continue;   // an absent pair: no groups
            if (!r.span(go, n, kGroup, "groups")) return refuse("");
            auto& groups = out->group_sets[size_t(s)].levels[size_t(lv)].groups;
            groups.resize(size_t(n));
            for (int64_t g = 0; g < n; ++g)
                if (!read_group(r, go + size_t(g) * kGroup, groups[size_t(g)])) return refuse("");
        }
    }
    return true;
}

namespace {

// Appends records and patches offsets: every record goes at the end of the image.
struct Writer {
    std::vector<uint8_t> img;
    // Returns an offset and not a pointer, because a later alloc may move the whole buffer. The
    // new bytes are zero, so a count or offset that nobody patches reads back as absent. The
    // header takes offset 0, which leaves 0 free to mean none.
    size_t alloc(size_t bytes) {
        const size_t at = img.size();
        img.resize(at + bytes, 0);
        return at;
    }
    void i32(size_t at, int32_t v) { bytes::put_u32le(&img[at], uint32_t(v)); }
    void u32(size_t at, uint32_t v) { bytes::put_u32le(&img[at], v); }
    void f32(size_t at, float v) { bytes::put_f32le(&img[at], v); }
};

void write_route_body(Writer& w, size_t at, const EneRoute& rt) {
    w.i32(at, rt.length);
    w.i32(at + 4, rt.divisor);
    if (rt.has_curves) {
        const size_t cs = w.alloc(ENE_ROUTE_CURVES * kCurve);
        w.u32(at + 8, uint32_t(cs));
        for (int c = 0; c < ENE_ROUTE_CURVES; ++c) {
            const auto& keys = rt.curves[size_t(c)].keys;
            // The pair stays 0 and 0, which read_route takes as a curve without keys.
            if (keys.empty()) continue;
            const size_t ka = w.alloc(keys.size() * kKey);
            w.i32(cs + size_t(c) * kCurve, int32_t(keys.size()));
            w.u32(cs + size_t(c) * kCurve + 4, uint32_t(ka));
            for (size_t k = 0; k < keys.size(); ++k) {
                w.f32(ka + k * kKey, keys[k].time);
                w.f32(ka + k * kKey + 4, keys[k].value);
                w.f32(ka + k * kKey + 8, keys[k].in_tangent);
                w.f32(ka + k * kKey + 12, keys[k].out_tangent);
            }
        }
    }
    if (!rt.windows.empty()) {
        const size_t wa = w.alloc(rt.windows.size() * kWindow);
        w.i32(at + 12, int32_t(rt.windows.size()));
        w.u32(at + 16, uint32_t(wa));
        for (size_t i = 0; i < rt.windows.size(); ++i) {
            w.i32(wa + i * kWindow, rt.windows[i].type);
            w.i32(wa + i * kWindow + 4, rt.windows[i].first);
            w.i32(wa + i * kWindow + 8, rt.windows[i].end);
        }
    }
}

// Writes a route list; returns its offset (0 when empty).
uint32_t write_routes(Writer& w, const std::vector<EneRoute>& routes) {
    if (routes.empty()) return 0;
    const size_t at = w.alloc(routes.size() * kRoute);
    // The whole list is allocated before the first body is written. Each body appends its curves
    // and windows to the image, and these would otherwise land between routes that the parser
    // expects 20 bytes apart.
    for (size_t i = 0; i < routes.size(); ++i) write_route_body(w, at + i * kRoute, routes[i]);
    return uint32_t(at);
}

uint32_t write_placements(Writer& w, const EnePlacementBlock& b) {
    const size_t blk = w.alloc(8);
    // The count comes from the entries and not from b.count. The block is written even when empty,
    // so its offset is not 0 and the has_ flag survives a round trip.
    w.i32(blk, int32_t(b.entries.size()));
    if (!b.entries.empty()) {
        const size_t at = w.alloc(b.entries.size() * kPlace);
        w.u32(blk + 4, uint32_t(at));
        for (size_t i = 0; i < b.entries.size(); ++i) {
            const EnePlacement& e = b.entries[i];
            for (int k = 0; k < 3; ++k) {
                w.f32(at + i * kPlace + 4 * size_t(k), e.pos[k]);
                w.f32(at + i * kPlace + 12 + 4 * size_t(k), e.rot[k]);
            }
            w.img[at + i * kPlace + 24] = e.group;
            w.img[at + i * kPlace + 25] = e.step;
        }
    }
    return uint32_t(blk);
}

}  // namespace

std::vector<uint8_t> ene_data_write(const EneData& data) {
    Writer w;
    w.alloc(kHeader);
    w.u32(0, ENE_DATA_MAGIC);
    // With no stages a blank row is still allocated, but the count written is 0, so the parser
    // reads none of it. The set table below is handled the same way. Both tables come before any
    // row content so that their records stay contiguous.
    const size_t rows = w.alloc(std::max<size_t>(data.stages.size(), 1) * kRow);
    w.i32(4, int32_t(data.stages.size()));
    w.u32(8, uint32_t(rows));
    const size_t sets = w.alloc(std::max<size_t>(data.group_sets.size(), 1) * kSet);
    w.i32(12, int32_t(data.group_sets.size()));
    w.u32(16, uint32_t(sets));
    for (size_t i = 0; i < data.stages.size(); ++i) {
        const EneStageRow& row = data.stages[i];
        const size_t at = rows + i * kRow;
        w.i32(at, row.stage);
        w.i32(at + 4, row.enemy_team);
        w.i32(at + 8, row.stage_mode);
        w.i32(at + 12, int32_t(row.routes.size()));
        const uint32_t ro = write_routes(w, row.routes);
        w.u32(at + 16, ro);
        if (!row.floor.empty()) {
            const size_t fo = w.alloc(row.floor.size() * 4);
            for (size_t k = 0; k < row.floor.size(); ++k) w.f32(fo + 4 * k, row.floor[k]);
            w.i32(at + 20, int32_t(row.floor.size()));
            w.u32(at + 24, uint32_t(fo));
        }
        // write_placements finishes before u32 takes the address of the field, so the growth of
        // the image inside it cannot move the bytes being patched.
        if (row.has_b) w.u32(at + 28, write_placements(w, row.b));
        if (row.has_c) {
            const size_t blk = w.alloc(8);
            w.i32(blk, int32_t(row.c.routes.size()));
            const uint32_t co = write_routes(w, row.c.routes);
            w.u32(blk + 4, co);
            w.u32(at + 32, uint32_t(blk));
        }
        if (row.has_d) w.u32(at + 36, write_placements(w, row.d));
        if (row.has_e) {
            const size_t blk = w.alloc(8);
            w.u32(at + 40, uint32_t(blk));
            w.i32(blk, int32_t(row.e.size()));
            if (!row.e.empty()) {
                const size_t ea = w.alloc(row.e.size() * 8);
                w.u32(blk + 4, uint32_t(ea));
                for (size_t n = 0; n < row.e.size(); ++n) {
                    const auto& steps = row.e[n].steps;
                    // Leaves a zero pair in the table instead of dropping the set, so later sets
                    // keep their index.
                    if (steps.empty()) continue;
                    const size_t so = w.alloc(steps.size() * ENE_WALKER_STEP_SIZE);
                    for (size_t s = 0; s < steps.size(); ++s)
                        std::memcpy(&w.img[so + s * ENE_WALKER_STEP_SIZE], steps[s].data(), ENE_WALKER_STEP_SIZE);
                    w.i32(ea + n * 8, int32_t(steps.size()));
                    w.u32(ea + n * 8 + 4, uint32_t(so));
                }
            }
        }
    }
    for (size_t s = 0; s < data.group_sets.size(); ++s) {
        for (size_t lv = 0; lv < 4; ++lv) {
            const auto& groups = data.group_sets[s].levels[lv].groups;
            const size_t pa = sets + s * kSet + lv * kPair;
            // The zero pair left here is read back as an absent level without groups.
            if (groups.empty()) continue;
            const size_t go = w.alloc(groups.size() * kGroup);
            w.i32(pa, int32_t(groups.size()));
            w.u32(pa + 4, uint32_t(go));
            for (size_t g = 0; g < groups.size(); ++g) {
                const EneGroup& gr = groups[g];
                const size_t at = go + g * kGroup;
                w.i32(at, int32_t(gr.members.size()));
                if (!gr.members.empty()) {
                    const size_t mo = w.alloc(gr.members.size() * kMember);
                    w.u32(at + 4, uint32_t(mo));
                    for (size_t m = 0; m < gr.members.size(); ++m) {
                        w.i32(mo + m * kMember, gr.members[m].unit);
                        w.i32(mo + m * kMember + 4, gr.members[m].type);
                        w.i32(mo + m * kMember + 8, gr.members[m].state);
                        w.i32(mo + m * kMember + 12, gr.members[m].variant);
                    }
                }
                w.i32(at + 8, gr.event_type);
                w.img[at + 12] = gr.flags;
                w.img[at + 18] = gr.level;
                w.img[at + 19] = gr.weight;
                w.img[at + 20] = gr.size;
                w.img[at + 21] = gr.side;
                w.img[at + 22] = gr.subkind_mask;
            }
        }
    }
    return w.img;
}
