// Scene file reader (every reference checked against the file size) and writer.
#include "attract/as_file.h"

#include <cstring>
#include <functional>

#include "base/bytes.h"

namespace {

// Record sizes in bytes as stored in the file. The span checks in the parser and the allocations
// in the writer both use them, so a layout change must be made on both sides.
constexpr size_t kItemBytes = 16, kNodeBytes = 68, kClipBytes = 0x3c, kKeyBytes = 16;
constexpr size_t kLocatorBytes = 8, kPlacedBytes = 28, kAttrBytes = 52;
// Caps on what a file may ask for. kMaxKeys is the largest int16_t, because AsCurve::eval narrows
// the key count to that type.
constexpr int kMaxNodes = 4096, kMaxDepth = 64, kMaxClips = 256, kMaxEvents = 4096, kMaxKeys = 32767;
constexpr int kMaxItems = 4096, kMaxLocators = 4096, kMaxString = 4096;

// Bounds-checked view of the file bytes with a sticky error. After the first failure every read
// yields 0 or false, so callers may read several fields in a row and test ok() once. It borrows
// the data and the error string, and both must outlive it.
class Reader {
public:
    Reader(const uint8_t* d, size_t n, std::string& err) : d_(d), n_(n), err_(err) {}
    // Keeps only the first message, since later failures usually follow from it. Returns false so
    // that callers can write "return r.fail(...)".
    bool fail(const std::string& why) {
        if (ok_) err_ = why;
        ok_ = false;
        return false;
    }
    bool ok() const { return ok_; }
    // count records of `size` bytes at `off` lie inside the file.
    bool span(uint32_t off, uint64_t count, uint64_t size, const char* what) {
        if (!ok_) return false;
        // The sum is done in 64 bits so that a large offset cannot wrap. Offset 0xFFFFFFF0 plus
        // 0x44 bytes gives 0x100000034 here, where 32 bits would give 0x34 and pass the test.
        const uint64_t end = uint64_t(off) + count * size;
        if (count > 0xFFFFFFFFull || end > n_) return fail(std::string(what) + " out of bounds");
        return true;
    }
    // An out-of-range read returns 0 and also latches the failure, so a 0 means real data only
    // while ok() holds.
    uint32_t u32(uint32_t off) { return span(off, 1, 4, "word") ? bytes::get_u32le(d_ + off) : 0; }
    int32_t i32(uint32_t off) { return int32_t(u32(off)); }
    float f32(uint32_t off) { return span(off, 1, 4, "word") ? bytes::get_f32le(d_ + off) : 0.0f; }
    uint16_t u16(uint32_t off) { return span(off, 1, 2, "word") ? bytes::get_u16le(d_ + off) : 0; }
    bool str(uint32_t off, std::string& out, const char* what) {
        if (!ok_) return false;
        if (off >= n_) return fail(std::string(what) + " name out of bounds");
        // The offset test above keeps this subtraction from wrapping. The terminator must fall
        // inside the limit, so the longest accepted string is 4095 characters.
        const size_t limit = std::min<size_t>(n_ - off, kMaxString);
        const void* z = std::memchr(d_ + off, 0, limit);
        if (!z) return fail(std::string(what) + " name unterminated");
        out.assign(reinterpret_cast<const char*>(d_ + off), static_cast<const uint8_t*>(z) - (d_ + off));
        return true;
    }
    // A curve record {count, keys offset} at `off`.
    bool curve(uint32_t off, AsCurve& c, const char* what) {
        const uint32_t raw = u32(off), keys = u32(off + 4);
        if (!ok_) return false;
        // Only the low 16 bits hold the count; a raw word of 0x00050002 means two keys.
        const uint32_t count = raw & 0xFFFF;
        c.keys.clear();
        // Set before the empty-curve return, so a curve with no keys still records whether its
        // offset word was nonzero.
        c.has_offset = keys != 0;
        if (count == 0) return true;
        if (count > uint32_t(kMaxKeys)) return fail(std::string(what) + " curve has too many keys");
        if (keys == 0) return fail(std::string(what) + " curve keys missing");
        // Checking the span before the resize ties the allocation to bytes that are really in the
        // file, 16 for each key.
        if (!span(keys, count, kKeyBytes, what)) return false;
        c.keys.resize(count);
        for (uint32_t k = 0; k < count; ++k) {
            const uint8_t* p = d_ + keys + kKeyBytes * k;
            c.keys[k] = {bytes::get_f32le(p), bytes::get_f32le(p + 4), bytes::get_f32le(p + 8), bytes::get_f32le(p + 12)};
        }
        return true;
    }
    // Reads n consecutive 8-byte curve records and stops at the first bad one. With n of 0 it
    // touches nothing and just reports the current state.
    bool curves(uint32_t off, AsCurve* out, int n, const char* what) {
        for (int i = 0; i < n && ok_; ++i) curve(off + 8u * uint32_t(i), out[i], what);
        return ok_;
    }
    size_t size() const { return n_; }

private:
    const uint8_t* d_;
    size_t n_;
    std::string& err_;
    bool ok_ = true;
};

// Reads nine floats, 36 bytes: t at +0, rot at +12, s at +24. There is no result to test, so the
// caller has to check the reader before relying on the values.
void trs(Reader& r, uint32_t off, float t[3], float rot[3], float s[3]) {
    for (int k = 0; k < 3; ++k) {
        t[k] = r.f32(off + 4u * uint32_t(k));
        rot[k] = r.f32(off + 12 + 4u * uint32_t(k));
        s[k] = r.f32(off + 24 + 4u * uint32_t(k));
    }
}

// Walks variable-length records packed one after another until a frame of -1. Each record is four
// header words (frame, kind, value, length) followed by its arguments.
bool parse_events(Reader& r, uint32_t off, uint32_t file_flags, std::vector<AsEvent>& out) {
    for (int n = 0;; ++n) {
        if (n > kMaxEvents) return r.fail("event list too long");
        // The frame is read before the 16-byte header is checked because the terminator is a
        // single word and may be the last four bytes of the file.
        const int32_t frame = r.i32(off);
        if (!r.ok()) return false;
        if (frame == -1) return true;
        if (!r.span(off, 4, 4, "event")) return false;
        AsEvent e;
        e.frame = frame;
        e.kind = r.i32(off + 4);
        e.value = r.i32(off + 8);
        const int32_t len = r.i32(off + 12);
        // The length counts words and includes the four header words. The lower bound also
        // guarantees that the walk moves forward; a length of 0 would read the same record again.
        if (len < 4 || len > 1024) return r.fail("event length");
        if (!r.span(off, uint32_t(len), 4, "event")) return false;
        for (int32_t w = 4; w < len; ++w) e.args.push_back(r.i32(off + 4u * uint32_t(w)));
        // Decides whether word 4 is a string offset or a plain number. For kinds 1, 2 and 4 that
        // depends on the file flags, for 19 and 20 it is always an offset. The raw word stays in
        // args either way.
        const bool s4 = (e.kind == 1 && (file_flags & AS_FLAG_MOTION_NAMES)) ||
                        ((e.kind == 2 || e.kind == 4) && (file_flags & AS_FLAG_SOUND_NAMES)) || e.kind == 19 ||
                        e.kind == 20;
        if (s4) {
            if (len < 5) return r.fail("event string missing");
            e.has_str4 = r.str(uint32_t(e.args[0]), e.str4, "event");
        }
        // A length of exactly 8 means four arguments, so args[3], which is word 7, exists. The
        // length test must stay ahead of the args accesses. Only the low 16 bits of word 4 are
        // compared with 5.
        if (e.kind == 16 && len == 8 && int16_t(e.args[0]) == 5) e.has_str7 = r.str(uint32_t(e.args[3]), e.str7, "event");
        if (!r.ok()) return false;
        out.push_back(std::move(e));
        // Steps to the next record: a length of 8 words moves the offset by 32 bytes.
        off += 4u * uint32_t(len);
    }
}

// Offset 0 means the channels are absent, which is valid and leaves ch untouched. Otherwise 11
// curve records, 88 bytes, must be in range.
bool parse_channels(Reader& r, uint32_t off, bool& has, AsCurve* ch) {
    has = off != 0;
    if (!has) return true;
    return r.span(off, 11, 8, "channels") && r.curves(off, ch, 11, "channel");
}

// Follows a linked list through the next offset at 0x38, where 0 ends it. An empty list is valid.
bool parse_clips(Reader& r, uint32_t off, std::vector<AsClip>& out) {
    for (int n = 0; off != 0; ++n) {
        // Also stops a list whose next offsets form a loop, which would otherwise never reach 0.
        if (n >= kMaxClips) return r.fail("clip list too long");
        if (!r.span(off, 1, kClipBytes, "clip node")) return false;
        AsClip c;
        trs(r, off + 4, c.t, c.r, c.s);
        const uint32_t node = r.u32(off + 0x2c);
        if (node) {
            if (!r.span(node, 1, kNodeBytes, "clip model node")) return false;
            c.attached = true;
            // Reads the same word that parse_node stores as matrix_slot. Only this slot is kept
            // from the file; attach_item and attach_node, which the writer uses, are not filled in
            // here.
            c.attach_slot = r.i32(node + 0x34);
        }
        if (!parse_channels(r, r.u32(off + 0x30), c.has_channels, c.ch)) return false;
        out.push_back(std::move(c));
        off = r.u32(off + 0x38);
    }
    return r.ok();
}

// Appends a node and then its subtree to m.nodes, so the vector ends up in depth-first order with
// each parent before its children. The caller must set m.node_count first, since it limits how
// many nodes are accepted.
bool parse_node(Reader& r, uint32_t off, int depth, AsModel& m) {
    // Bounds the recursion, including for a tree whose child offsets lead back to an ancestor.
    if (depth > kMaxDepth) return r.fail("node tree too deep");
    if (int(m.nodes.size()) >= m.node_count || int(m.nodes.size()) >= kMaxNodes) return r.fail("node count exceeded");
    if (!r.span(off, 1, kNodeBytes, "node")) return false;
    const int self = int(m.nodes.size());
    m.nodes.emplace_back();
    {
        // This reference lives in its own block because the recursion below grows m.nodes and may
        // move its elements. Past the block the node is reached by index.
        AsNode& n = m.nodes.back();
        n.flags = r.u32(off);
        const uint32_t name = r.u32(off + 0x0c);
        n.has_name = name != 0;
        if (name && !r.str(name, n.name, "node")) return false;
        trs(r, off + 0x10, n.t, n.r, n.s);
        n.matrix_slot = r.i32(off + 0x34);
        if (!parse_channels(r, r.u32(off + 0x38), n.has_channels, n.ch)) return false;
    }
    const int32_t children = r.i32(off + 0x3c);
    const uint32_t first = r.u32(off + 0x40);
    if (children < 0 || children > kMaxNodes) return r.fail("node child count");
    // Siblings are stored as one contiguous array, so a single check covers them all before any is
    // parsed.
    if (children > 0 && !r.span(first, uint32_t(children), kNodeBytes, "node children")) return false;
    for (int32_t c = 0; c < children; ++c) {
        // The child will land at the current end of the vector, so its index is taken before the
        // call. If a root has children A and B and A has one child, they get 1, 3 and 2, and the
        // root lists {1, 3}.
        const int index = int(m.nodes.size());
        if (!parse_node(r, first + uint32_t(c) * uint32_t(kNodeBytes), depth + 1, m)) return false;
        m.nodes[size_t(self)].children.push_back(index);
    }
    return true;
}

// Decodes one 16-byte table entry: kind, body offset, events offset, name offset. Each offset may
// be 0 for absent, and an item without a body is accepted whatever its kind.
bool parse_item(Reader& r, uint32_t off, uint32_t file_flags, AsItem& it) {
    it.kind = r.i32(off);
    uint32_t body = r.u32(off + 4);
    const uint32_t events = r.u32(off + 8), name = r.u32(off + 12);
    // One test covers the four reads above, before a zero from a failed read could be taken for an
    // absent part.
    if (!r.ok()) return false;
    it.has_name = name != 0;
    if (name && !r.str(name, it.name, "item")) return false;
    it.has_events = events != 0;
    if (events && !parse_events(r, events, file_flags, it.events)) return false;
    it.has_body = body != 0;
    if (!body) return true;
    switch (it.kind) {
    case AS_ITEM_CAMERA: {
        if (!r.span(body, 1, 16, "camera")) return false;
        it.camera.id = r.i32(body);
        it.camera.aperture = r.f32(body + 4);
        const int32_t n = r.i32(body + 8);
        const uint32_t arr = r.u32(body + 12);
        if (n < 0 || n > 64) return r.fail("camera curve count");
        if (n > 0 && !r.span(arr, uint32_t(n), 8, "camera curves")) return false;
        it.camera.curves.resize(size_t(n));
        if (!r.curves(arr, it.camera.curves.data(), n, "camera")) return false;
        // Only a camera with exactly eight curves has to pass present() on each of them; other
        // counts are accepted as they are.
        if (n == 8)
            for (const AsCurve& c : it.camera.curves)
                if (!c.present()) return r.fail("camera curve without a key");
        return true;
    }
    case AS_ITEM_MODEL: {
        if (!r.span(body, 1, 12, "model")) return false;
        const uint32_t root = r.u32(body + 4);
        // Has to be stored before parse_node runs, which compares the growing node list against
        // it. A zero root or zero count gives a model with no nodes.
        it.model.node_count = r.i32(body + 8);
        if (it.model.node_count < 0 || it.model.node_count > kMaxNodes) return r.fail("model node count");
        if (root && it.model.node_count > 0) return parse_node(r, root, 0, it.model);
        return true;
    }
    case AS_ITEM_CHARA: {
        if (!r.span(body, 1, 12, "character")) return false;
        it.chara.flags = r.u32(body);
        const uint32_t role = r.u32(body + 4);
        if (role && !r.str(role, it.chara.role, "role")) return false;
        return parse_clips(r, r.u32(body + 8), it.chara.clips);
    }
    case AS_ITEM_SPEED:
        return r.span(body, 2, 8, "speed track") && r.curves(body, it.curves, 2, "speed");
    case AS_ITEM_SWITCH:
        return r.span(body, 1, 8, "switch track") && r.curve(body, it.curves[0], "switch");
    // Checks the track without keeping it: the curves go into a temporary and nothing is stored in
    // the item. Entries are 8 bytes, a word and a record offset, ended by a word of -1.
    case AS_ITEM_EVENT_TRACK:
        for (int n = 0;; ++n, body += 8) {
            if (n > kMaxEvents) return r.fail("event track too long");
            // After a failed read this word is 0, not -1, so the loop carries on to the span check
            // below, which returns false.
            if (r.i32(body) == -1) return r.ok();
            const uint32_t rec = r.u32(body + 4);
            if (!r.span(rec, 1, 16, "event track record")) return false;
            AsCurve tmp[2];
            if (!r.curves(rec, tmp, 2, "event track")) return false;
        }
    case AS_ITEM_TRIGGER: {
        if (!r.span(body, 1, 12, "trigger")) return false;
        // This offset is only tested against the file size; its value is not stored in the item.
        const uint32_t extra = r.u32(body + 4);
        if (extra && extra >= r.size()) return r.fail("trigger offset out of bounds");
        return parse_clips(r, r.u32(body + 8), it.trigger_clips);
    }
    // Other kinds are accepted with their body neither checked nor decoded; only has_body
    // remembers it.
    default:
        return true;
    }
}

// The block is six words, three pairs of count and offset, for placed objects, locators and
// attributes in that order.
bool parse_locators(Reader& r, uint32_t off, AsScene& s) {
    if (!r.span(off, 1, 0x18, "locator block")) return false;
    const int32_t placed = r.i32(off), locs = r.i32(off + 8), attrs = r.i32(off + 16);
    const uint32_t placed_at = r.u32(off + 4), locs_at = r.u32(off + 12), attrs_at = r.u32(off + 20);
    if (placed < 0 || locs < 0 || attrs < 0 || placed > kMaxLocators || locs > kMaxLocators || attrs > kMaxLocators)
        return r.fail("locator counts");
    if (placed && !r.span(placed_at, uint32_t(placed), kPlacedBytes, "placed objects")) return false;
    for (int32_t i = 0; i < placed; ++i) {
        std::string name;
        // Only the first word of each 28-byte record is used. A zero name offset still adds an
        // empty string, so positions in s.placed match the file.
        const uint32_t at = r.u32(placed_at + uint32_t(i) * kPlacedBytes);
        if (at && !r.str(at, name, "placed object")) return false;
        s.placed.push_back(name);
    }
    if (locs && !r.span(locs_at, uint32_t(locs), kLocatorBytes, "locators")) return false;
    for (int32_t i = 0; i < locs; ++i) {
        const uint32_t e = locs_at + uint32_t(i) * kLocatorBytes;
        AsLocator l;
        l.kind = r.u16(e);
        const uint32_t data = r.u32(e + 4);
        // Kind 0 points at three floats and kind 1 at seven curve records. Any other kind is kept
        // with its data offset ignored.
        if (l.kind == 0) {
            if (!r.span(data, 3, 4, "locator point")) return false;
            for (int k = 0; k < 3; ++k) l.pos[k] = r.f32(data + 4u * uint32_t(k));
        } else if (l.kind == 1) {
            if (!r.span(data, 7, 8, "locator curves") || !r.curves(data, l.curves, 7, "locator")) return false;
        }
        s.locators.push_back(std::move(l));
    }
    if (attrs && !r.span(attrs_at, uint32_t(attrs), kAttrBytes, "stage attributes")) return false;
    for (int32_t i = 0; i < attrs; ++i) {
        const uint32_t e = attrs_at + uint32_t(i) * kAttrBytes;
        AsAttribute a;
        const uint32_t name = r.u32(e);
        if (name && !r.str(name, a.name, "attribute")) return false;
        // Six 8-byte curve records follow the name word: 4 + 48 makes the 52 of kAttrBytes.
        if (!r.curves(e + 4, a.curves, 6, "attribute")) return false;
        s.attributes.push_back(std::move(a));
    }
    return r.ok();
}

}  // namespace

// An empty curve evaluates to 0. The SplineCurve built here borrows the keys for this call only,
// and its count is an int16_t, so curves made in code must respect the parser's key limit too.
float AsCurve::eval(float t) const {
    if (keys.empty()) return 0.0f;
    const SplineCurve c{int16_t(keys.size()), keys.data()};
    return spline_eval(&c, t);
}

// Presents the event as the words of its file record. Word 3, the length, is not stored but
// rebuilt: four arguments give 8. An index outside the record gives 0.
int32_t AsEvent::word(int n) const {
    if (n == 0) return frame;
    if (n == 1) return kind;
    if (n == 2) return value;
    if (n == 3) return int32_t(args.size() + 4);
    return n >= 4 && size_t(n - 4) < args.size() ? args[size_t(n - 4)] : 0;
}

// Reinterprets the bits and does not convert the number: a word of 0x3F800000 reads as 1.0.
float AsEvent::word_f(int n) const { return bytes::f32_from_bits(uint32_t(word(n))); }

// Clears out first and fills it as it goes, so after a failure it may hold a partial scene and
// only err is meaningful. On success err is left as it was.
bool as_scene_parse(const uint8_t* d, size_t n, AsScene& out, std::string& err) {
    out = AsScene{};
    Reader r(d, n, err);
    if (!d || n < AS_HEADER_BYTES) return r.fail("file shorter than its header");
    if (r.u32(4) != AS_FILE_TAG) return r.fail("not a scene file");
    if (r.u32(8) != AS_FILE_VERSION) return r.fail("unknown scene file version");
    // Needed before the items are parsed, because the flags decide which event words are string
    // offsets.
    out.flags = r.u32(0);
    out.frame_count = r.i32(0x0c);
    out.frame_rate = r.f32(0x10);
    // Written as a negated comparison so that a NaN rate is rejected too.
    if (!(out.frame_rate > 0.0f) || out.frame_rate > 1000.0f) return r.fail("bad frame rate");
    if (out.frame_count < 0 || out.frame_count > 1000000) return r.fail("bad frame count");
    const int32_t items = r.i32(0x14);
    const uint32_t table = r.u32(0x18), locators = r.u32(0x1c), name = r.u32(0x20), attr = r.u32(0x24);
    if (items < 0 || items > kMaxItems) return r.fail("bad item count");
    out.has_name = name != 0;
    if (name && !r.str(name, out.name, "scene")) return false;
    out.has_attr = attr != 0;
    if (attr && !r.str(attr, out.attr, "attribute option")) return false;
    if (items > 0 && !r.span(table, uint32_t(items), kItemBytes, "item table")) return false;
    out.items.resize(size_t(items));
    for (int32_t i = 0; i < items; ++i)
        if (!parse_item(r, table + uint32_t(i) * kItemBytes, out.flags, out.items[size_t(i)])) return false;
    if (!parse_locators(r, locators, out)) return false;
    return r.ok();
}

// ---- writer ----

namespace {

// Builds the file in one growing buffer. Records refer to each other by offset, never by pointer,
// because alloc may move the buffer.
class Writer {
public:
    std::vector<uint8_t> b;
    uint32_t alloc(size_t bytes) {
        const uint32_t at = uint32_t(b.size());
        // Sizes are rounded up to a multiple of 4, so 5 bytes take 8 and later records stay
        // aligned. The zero fill matters: fields left unwritten read back as 0, which means absent
        // for offsets.
        b.resize(b.size() + ((bytes + 3) & ~size_t(3)), 0);
        return at;
    }
    void u32(uint32_t at, uint32_t v) { bytes::put_u32le(&b[at], v); }
    void f32(uint32_t at, float v) { bytes::put_f32le(&b[at], v); }
    uint32_t str(const std::string& s) {
        // The extra byte is already zero from alloc and serves as the terminator.
        const uint32_t at = alloc(s.size() + 1);
        std::memcpy(&b[at], s.data(), s.size());
        return at;
    }
    // Fills an 8-byte record that the caller has already allocated and appends the keys at the end
    // of the buffer. An empty curve becomes a zero count and a zero offset.
    void curve(uint32_t at, const AsCurve& c) {
        u32(at, uint32_t(c.keys.size()));
        if (c.keys.empty()) return u32(at + 4, 0);
        const uint32_t k = alloc(c.keys.size() * kKeyBytes);
        for (size_t i = 0; i < c.keys.size(); ++i) {
            f32(k + uint32_t(16 * i), c.keys[i].time);
            f32(k + uint32_t(16 * i + 4), c.keys[i].value);
            f32(k + uint32_t(16 * i + 8), c.keys[i].in_tangent);
            f32(k + uint32_t(16 * i + 12), c.keys[i].out_tangent);
        }
        u32(at + 4, k);
    }
    uint32_t channels(bool has, const AsCurve* ch) {
        if (!has) return 0;
        // All 11 records are allocated together before any keys are appended, which keeps them
        // contiguous as the reader expects.
        const uint32_t at = alloc(11 * 8);
        for (int i = 0; i < 11; ++i) curve(at + 8u * uint32_t(i), ch[i]);
        return at;
    }
    void trs(uint32_t at, const float t[3], const float r[3], const float s[3]) {
        for (int k = 0; k < 3; ++k) {
            f32(at + 4u * uint32_t(k), t[k]);
            f32(at + 12 + 4u * uint32_t(k), r[k]);
            f32(at + 24 + 4u * uint32_t(k), s[k]);
        }
    }
};

}  // namespace

std::vector<uint8_t> as_scene_write(const AsScene& s) {
    Writer w;
    // Must be the first allocation, so that the header sits at offset 0. Its offset fields are
    // filled in as their targets are placed.
    w.alloc(AS_HEADER_BYTES);
    w.u32(0, s.flags);
    w.u32(4, AS_FILE_TAG);
    w.u32(8, AS_FILE_VERSION);
    w.u32(0x0c, uint32_t(s.frame_count));
    w.f32(0x10, s.frame_rate);
    w.u32(0x14, uint32_t(s.items.size()));
    // The string is appended while the argument is evaluated, and u32 takes its buffer address
    // only afterwards, so growth of the buffer does no harm. Nested calls further down rely on the
    // same order.
    if (s.has_name) w.u32(0x20, w.str(s.name));
    if (s.has_attr) w.u32(0x24, w.str(s.attr));
    const uint32_t table = s.items.empty() ? 0 : w.alloc(s.items.size() * kItemBytes);
    w.u32(0x18, table);
    // Model node offsets by item and node, for clip nodes that name them.
    std::vector<std::vector<uint32_t>> node_at(s.items.size());
    // Fills a node record that is already allocated and notes its offset in where. The lambda
    // receives itself as an argument because it cannot name itself.
    auto write_node_into = [&](auto&& self, const AsModel& m, int index, uint32_t at, std::vector<uint32_t>& where) -> void {
        const AsNode& n = m.nodes[size_t(index)];
        where[size_t(index)] = at;
        w.u32(at, n.flags);
        if (n.has_name) w.u32(at + 0x0c, w.str(n.name));
        w.trs(at + 0x10, n.t, n.r, n.s);
        w.u32(at + 0x34, uint32_t(n.matrix_slot));
        w.u32(at + 0x38, w.channels(n.has_channels, n.ch));
        w.u32(at + 0x3c, uint32_t(n.children.size()));
        if (n.children.empty()) return;
        // The whole sibling block is reserved before recursing; otherwise names, curves and
        // grandchildren would land between siblings.
        const uint32_t kids = w.alloc(n.children.size() * kNodeBytes);
        w.u32(at + 0x40, kids);
        for (size_t c = 0; c < n.children.size(); ++c)
            self(self, m, n.children[c], kids + uint32_t(c * kNodeBytes), where);
    };
    for (size_t i = 0; i < s.items.size(); ++i) {
        const AsItem& it = s.items[i];
        if (it.kind != AS_ITEM_MODEL || !it.has_body) continue;
        // Other items keep an empty list, so a clip that names one of them fails the size test in
        // clips and gets no node offset.
        node_at[i].assign(it.model.nodes.size(), 0);
    }
    // Writes the clips as the linked list parse_clips follows and returns the first offset, or 0
    // for an empty list.
    auto clips = [&](const std::vector<AsClip>& list) -> uint32_t {
        uint32_t first = 0, prev = 0;
        for (const AsClip& c : list) {
            const uint32_t at = w.alloc(kClipBytes);
            w.trs(at + 4, c.t, c.r, c.s);
            w.u32(at + 0x30, w.channels(c.has_channels, c.ch));
            // An attachment outside the written models leaves the node word at 0, which reads back
            // as not attached.
            if (c.attach_item >= 0 && size_t(c.attach_item) < node_at.size() && c.attach_node >= 0 &&
                size_t(c.attach_node) < node_at[size_t(c.attach_item)].size())
                w.u32(at + 0x2c, node_at[size_t(c.attach_item)][size_t(c.attach_node)]);
            // The link is patched into the previous clip once this one has an offset. The last
            // clip keeps the 0 that ends the list.
            if (prev) w.u32(prev + 0x38, at);
            else first = at;
            prev = at;
        }
        return first;
    };
    // Models first, so clip nodes of later items can name their nodes.
    std::vector<uint32_t> bodies(s.items.size(), 0);
    for (size_t i = 0; i < s.items.size(); ++i) {
        const AsItem& it = s.items[i];
        if (it.kind != AS_ITEM_MODEL || !it.has_body) continue;
        const uint32_t body = w.alloc(12);
        bodies[i] = body;
        // Writes the stored node_count, not the size of the node list; the reader uses it as an
        // upper limit.
        w.u32(body + 8, uint32_t(it.model.node_count));
        if (!it.model.nodes.empty()) {
            const uint32_t root = w.alloc(kNodeBytes);
            w.u32(body + 4, root);
            write_node_into(write_node_into, it.model, 0, root, node_at[i]);
        }
    }
    for (size_t i = 0; i < s.items.size(); ++i) {
        const AsItem& it = s.items[i];
        const uint32_t e = table + uint32_t(i * kItemBytes);
        w.u32(e, uint32_t(it.kind));
        if (it.has_name) w.u32(e + 12, w.str(it.name));
        if (it.has_events) {
            // Starts at 1 for the terminator word. Two events with 0 and 4 arguments need 1 + 4 +
            // 8 = 13 words, 52 bytes.
            size_t words = 1;
            for (const AsEvent& ev : it.events) words += 4 + ev.args.size();
            const uint32_t list = w.alloc(words * 4);
            uint32_t at = list;
            for (const AsEvent& ev : it.events) {
                w.u32(at, uint32_t(ev.frame));
                w.u32(at + 4, uint32_t(ev.kind));
                w.u32(at + 8, uint32_t(ev.value));
                w.u32(at + 12, uint32_t(4 + ev.args.size()));
                for (size_t k = 0; k < ev.args.size(); ++k) w.u32(at + 16 + uint32_t(4 * k), uint32_t(ev.args[k]));
                at += uint32_t(4 * (4 + ev.args.size()));
            }
            w.u32(at, 0xFFFFFFFFu);
            // Strings after the list, patched into words 4 and 7.
            at = list;
            for (const AsEvent& ev : it.events) {
                // Replaces the argument written above, since an offset from a parsed file means
                // nothing in this buffer. A string is written only when the event has the argument
                // word to hold its offset.
                if (ev.has_str4 && !ev.args.empty()) w.u32(at + 16, w.str(ev.str4));
                if (ev.has_str7 && ev.args.size() >= 4) w.u32(at + 28, w.str(ev.str7));
                at += uint32_t(4 * (4 + ev.args.size()));
            }
            w.u32(e + 8, list);
        }
        if (!it.has_body) continue;
        uint32_t body = bodies[i];
        switch (it.kind) {
        case AS_ITEM_CAMERA: {
            body = w.alloc(16);
            w.u32(body, uint32_t(it.camera.id));
            w.f32(body + 4, it.camera.aperture);
            w.u32(body + 8, uint32_t(it.camera.curves.size()));
            if (!it.camera.curves.empty()) {
                const uint32_t arr = w.alloc(8 * it.camera.curves.size());
                for (size_t c = 0; c < it.camera.curves.size(); ++c) w.curve(arr + uint32_t(8 * c), it.camera.curves[c]);
                w.u32(body + 12, arr);
            }
            break;
        }
        case AS_ITEM_CHARA:
            body = w.alloc(12);
            w.u32(body, it.chara.flags);
            // The role is written even when empty, so its offset is never 0 here.
            w.u32(body + 4, w.str(it.chara.role));
            w.u32(body + 8, clips(it.chara.clips));
            break;
        case AS_ITEM_SPEED:
            body = w.alloc(16);
            w.curve(body, it.curves[0]);
            w.curve(body + 8, it.curves[1]);
            break;
        case AS_ITEM_SWITCH:
            body = w.alloc(8);
            w.curve(body, it.curves[0]);
            break;
        case AS_ITEM_EVENT_TRACK:
            body = w.alloc(8);
            // A lone terminator, the shortest track parse_item accepts, as the item carries no
            // track data to write.
            w.u32(body, 0xFFFFFFFFu);
            break;
        case AS_ITEM_TRIGGER:
            body = w.alloc(12);
            w.u32(body + 8, clips(it.trigger_clips));
            break;
        case AS_ITEM_MODEL:
            break;
        default:
            // A zeroed word gives the body a nonzero offset, so has_body is still true when the
            // file is read back.
            body = w.alloc(4);
            break;
        }
        w.u32(e + 4, body);
    }
    // Written even when all three lists are empty, because the parser reads this block for every
    // scene.
    const uint32_t loc = w.alloc(0x18);
    w.u32(0x1c, loc);
    w.u32(loc, uint32_t(s.placed.size()));
    if (!s.placed.empty()) {
        const uint32_t arr = w.alloc(s.placed.size() * kPlacedBytes);
        for (size_t i = 0; i < s.placed.size(); ++i) w.u32(arr + uint32_t(i * kPlacedBytes), w.str(s.placed[i]));
        w.u32(loc + 4, arr);
    }
    w.u32(loc + 8, uint32_t(s.locators.size()));
    if (!s.locators.empty()) {
        const uint32_t arr = w.alloc(s.locators.size() * kLocatorBytes);
        for (size_t i = 0; i < s.locators.size(); ++i) {
            const AsLocator& l = s.locators[i];
            const uint32_t e = arr + uint32_t(i * kLocatorBytes);
            bytes::put_u16le(&w.b[e], l.kind);
            // Stays 0 for kinds other than 0 and 1, whose data the reader does not look at.
            uint32_t data = 0;
            if (l.kind == 0) {
                data = w.alloc(12);
                for (int k = 0; k < 3; ++k) w.f32(data + 4u * uint32_t(k), l.pos[k]);
            } else if (l.kind == 1) {
                data = w.alloc(56);
                for (int k = 0; k < 7; ++k) w.curve(data + 8u * uint32_t(k), l.curves[k]);
            }
            w.u32(e + 4, data);
        }
        w.u32(loc + 12, arr);
    }
    w.u32(loc + 16, uint32_t(s.attributes.size()));
    if (!s.attributes.empty()) {
        const uint32_t arr = w.alloc(s.attributes.size() * kAttrBytes);
        for (size_t i = 0; i < s.attributes.size(); ++i) {
            const uint32_t e = arr + uint32_t(i * kAttrBytes);
            w.u32(e, w.str(s.attributes[i].name));
            for (int k = 0; k < 6; ++k) w.curve(e + 4 + 8u * uint32_t(k), s.attributes[i].curves[k]);
        }
        w.u32(loc + 20, arr);
    }
    return w.b;
}

// Makes a curve with one key at time 0 and flat tangents. has_offset is set by hand to match what
// the reader records for a curve with keys.
AsCurve as_curve_const(float v) {
    AsCurve c;
    c.keys.push_back({0.0f, v, 0.0f, 0.0f});
    c.has_offset = true;
    return c;
}

AsCurve as_curve_line(float t0, float v0, float t1, float v1) {
    AsCurve c;
    // The same slope at both ends gives a straight segment: from (0, 10) to (20, 50) it is 2. When
    // t1 is not after t0 the slope is 0, which avoids dividing by zero; the keys are still added
    // in the order given.
    const float slope = (t1 > t0) ? (v1 - v0) / (t1 - t0) : 0.0f;
    c.keys.push_back({t0, v0, slope, slope});
    c.keys.push_back({t1, v1, slope, slope});
    c.has_offset = true;
    return c;
}
