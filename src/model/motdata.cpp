// Motion data files: checked parsing, the resident sets and the motion-head scripts.
#include "model/motdata.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "base/bytes.h"
#include "base/dbhd.h"
#include "base/file.h"
#include "base/heap.h"
#include "base/log.h"

// Loads motion sets, skeletons, head scripts and the dictionary into one shared state, which the
// lookups then read. The parsers test counts and offsets against the file size before following
// them, and refuse a file with false and a reason. motion_data_load fills the state and
// motion_data_release gives it up; pointers handed out in between lead into it and end with the
// data they refer to. Head scripts are positions in one word table, and walking them relies on
// mothead_event_size to step from event to event.
const uint16_t kMotChannelBits[9] = {0x20, 0x10, 0x08, 0x04, 0x02, 0x01, 0x100, 0x80, 0x40};

namespace {

const char* const kSetFiles[MOTION_SET_COUNT] = {"mot_man.bin", "mot_rba.bin", "mot_rbb.bin", "mot_rbc.bin",
                                                 "mot_rbd.bin"};

// set_loaded says whether a set may be read. Sets carry a reference count; bones, heads and the
// dictionary do not, and go at the first release.
struct MotionState {
    MotionSetImage sets[MOTION_SET_COUNT];
    bool set_loaded[MOTION_SET_COUNT] = {};
    MotBoneImage bones;
    bool bones_loaded = false;
    MotHeadTable heads;
    DbhdBundle* motdb = nullptr;
};

// Raised whenever set data may have been replaced or dropped, so code that keeps motion pointers
// can compare it and notice. Installing bones or heads alone does not raise it.
uint32_t g_generation = 0;

MotionState& st() {
    static MotionState s;
    return s;
}

// Subtracts instead of adding off and len, which could wrap around. With size 100, off 90 and len
// 20, 20 <= 10 fails. Testing off first keeps size - off from going below zero.
bool fits(size_t size, uint64_t off, uint64_t len) { return off <= size && len <= size - off; }

// Reads a whole file into a vector; the loader's buffer is freed here.
bool read_whole(const char* name, std::vector<uint8_t>& out) {
    uint8_t* img = load_file(name);
    if (!img) return false;
    // The size is that of the last file loaded, so it has to be read before any other load.
    const uint32_t size = fs_state()->file_last_size;
    out.assign(img, img + size);
    mem_free(img);
    return true;
}

// Checks that the bones reachable from bone 0 form a tree of bounded depth and that
// every IK chain root has the joints and effector its chain byte names.
bool check_tree(const MotSkeletonHeader& sk, std::string& err) {
    // Indexes `seen` with child numbers, so the caller must have range-checked them. An explicit
    // stack replaces recursion, and a bone met twice ends the check, so a loop in the file cannot
    // keep it running.
    const int n = sk.bone_count;
    if (n == 0) return true;
    std::vector<uint8_t> seen(size_t(n), 0);
    std::vector<std::pair<int, int>> todo{{0, 1}};
    seen[0] = 1;
    while (!todo.empty()) {
        const auto [b, depth] = todo.back();
        todo.pop_back();
        if (depth > MOT_BONE_MAX_DEPTH) { err = "skeleton too deep"; return false; }
        const MotBoneDesc& d = sk.bones[size_t(b)];
        for (int c = 0; c < d.child_count; ++c) {
            const int k = d.children[c];
            if (seen[size_t(k)]) { err = "bone reached twice (loop or shared child)"; return false; }
            seen[size_t(k)] = 1;
            todo.push_back({k, depth + 1});
        }
    }
    // Covers bones not reachable from bone 0 as well. Following first children, chain byte 1 needs
    // two levels below the root and chain byte 2 needs three.
    for (int b = 0; b < n; ++b) {
        const MotBoneDesc& d = sk.bones[size_t(b)];
        if (d.kind != 2) continue;
        if (d.chain != 1 && d.chain != 2) { err = "bad chain byte of an IK chain root"; return false; }
        int at = b;
        for (int level = 0; level <= d.chain; ++level) {
            const MotBoneDesc& j = sk.bones[size_t(at)];
            if (j.child_count == 0) { err = "IK chain shorter than its chain byte"; return false; }
            at = j.children[0];
        }
    }
    return true;
}

}  // namespace

float half_to_float(uint16_t w) {
    // Zero needs its own case, because the exponent shift below would turn it into 2^-15.
    if (w == 0) return 0.0f;
    // Moves the sign to bit 31, widens the 10-bit mantissa to 23 bits and rebiases the exponent by
    // 112. For 0x3c00: 0x07800000 + 0x38000000 = 0x3f800000, which is 1.0.
    const uint32_t bits = (uint32_t(w & 0x8000u) << 16) | (((uint32_t(w) & 0x7fffu) << 13) + 0x38000000u);
    return bytes::f32_from_bits(bits);
}

// A read outside the stream, or with fewer than two bytes left, yields the fixed word 0x2001
// instead of touching memory there.
uint16_t mot_word_at(const MotWords& w, const uint8_t* p) {
    if (!p || p < w.begin || w.end - p < 2) return 0x2001;
    return bytes::get_u16le(p);
}

// Outside the table it gives -1, the same word that ends a list, so a script without an end stops
// at the table's edge. The 64-bit sum keeps pos + k from overflowing.
int32_t MotScript::word(int32_t k) const {
    if (!table || pos < 0 || k < 0) return -1;
    const int64_t at = int64_t(pos) + k;
    if (at >= int64_t(table->words.size())) return -1;
    return table->words[size_t(at)];
}

// On failure `out` may be partly filled; mot_bone_load empties it then.
bool mot_bone_parse(const uint8_t* d, size_t size, MotBoneImage& out, std::string& err) {
    out.skeletons.clear();
    if (size < 16) { err = "header past the end"; return false; }
    const int32_t n = int32_t(bytes::get_u32le(d + 4));
    const uint32_t table = bytes::get_u32le(d + 8), table2 = bytes::get_u32le(d + 12);
    // The sign test comes first, since a negative count would become huge as uint64_t. The second
    // table is checked for size, but its entries are not read.
    if (n < 0 || !fits(size, table, uint64_t(n) * 4) || !fits(size, table2, uint64_t(n) * 4)) {
        err = "skeleton table past the end";
        return false;
    }
    out.skeletons.resize(size_t(n));
    for (int32_t s = 0; s < n; ++s) {
        const uint32_t ho = bytes::get_u32le(d + table + 4 * uint32_t(s));
        if (!fits(size, ho, 12)) { err = "skeleton header past the end"; return false; }
        MotSkeletonHeader& sk = out.skeletons[size_t(s)];
        sk.id = bytes::get_u16le(d + ho);
        sk.bone_count = int16_t(bytes::get_u16le(d + ho + 2));
        const uint32_t bo = bytes::get_u32le(d + ho + 8);
        if (sk.bone_count < 0 || !fits(size, bo, uint64_t(sk.bone_count) * 56)) {
            err = "bone array past the end";
            return false;
        }
        sk.bones.resize(size_t(sk.bone_count));
        for (int b = 0; b < sk.bone_count; ++b) {
            const uint8_t* r = d + bo + 56 * uint32_t(b);
            MotBoneDesc& bd = sk.bones[size_t(b)];
            bd = MotBoneDesc{};
            bd.kind = r[4];
            bd.chain = r[6];
            bd.local_frame = r[7];
            for (int k = 0; k < 9; ++k) bd.rest[k] = bytes::get_f32le(r + 12 + 4 * k);
            const uint32_t count = bytes::get_u32le(r + 48), co = bytes::get_u32le(r + 52);
            // Tested before the copy below, which writes into a fixed array of children.
            if (count > MOT_BONE_MAX_CHILDREN) { err = "more than 16 children"; return false; }
            if (!fits(size, co, uint64_t(count) * 2)) { err = "child list past the end"; return false; }
            bd.child_count = uint8_t(count);
            for (uint32_t c = 0; c < count; ++c) {
                bd.children[c] = bytes::get_u16le(d + co + 2 * c);
                if (bd.children[c] >= uint16_t(sk.bone_count)) { err = "child index out of range"; return false; }
            }
        }
        // Comes after all bones are read, because the tree check follows child indices that must
        // already be in range.
        if (!check_tree(sk, err)) return false;
    }
    return true;
}

// Takes over the file image, since the channel and key pointers lead into it. Moving the result
// keeps them valid because the vector's buffer moves along; a copy's records would still point
// into the source's buffer.
bool motion_set_parse(std::vector<uint8_t> image, MotionSetImage& out, std::string& err) {
    out = MotionSetImage{};
    out.image = std::move(image);
    const uint8_t* d = out.image.data();
    const size_t size = out.image.size();
    if (size < 16) { err = "header past the end"; return false; }
    const int32_t m = int32_t(bytes::get_u32le(d + 4));
    const uint32_t table = bytes::get_u32le(d + 8), table2 = bytes::get_u32le(d + 12);
    if (m < 0 || !fits(size, table, uint64_t(m) * 4) || !fits(size, table2, uint64_t(m) * 4)) {
        err = "motion table past the end";
        return false;
    }
    out.motions.resize(size_t(m));
    const MotWords whole{d, d + size};
    for (int32_t i = 0; i < m; ++i) {
        const uint32_t ro = bytes::get_u32le(d + table + 4 * uint32_t(i));
        if (!fits(size, ro, 24)) { err = "motion record past the end"; return false; }
        MotionRecord& mr = out.motions[size_t(i)];
        mr.flags = bytes::get_u16le(d + ro + 2);
        mr.frame_count = bytes::get_u16le(d + ro + 4);
        const uint32_t co = bytes::get_u32le(d + ro + 12), ko = bytes::get_u32le(d + ro + 20);
        if (co >= size || ko >= size) { err = "channel list or key stream past the end"; return false; }
        // Both streams are bounded by the end of the file, not by their own length, and
        // mot_word_at enforces that limit.
        mr.channels = {d + co, whole.end};
        mr.keys = {d + ko, whole.end};
    }
    // Counts the loader's own reference; motion_set_acquire adds one for each later user.
    out.refs = 1;
    return true;
}

// Keeps the whole file as words, so a script position is a word index: byte offset 24 becomes word
// 6. The file opens with pairs of id and offset.
bool mothead_parse(const uint8_t* d, size_t size, MotHeadTable& out, std::string& err) {
    out = MotHeadTable{};
    out.words.resize(size / 4);
    for (size_t k = 0; k < out.words.size(); ++k) out.words[k] = int32_t(bytes::get_u32le(d + 4 * k));
    for (size_t at = 0;; at += 8) {
        // The end mark 0xffffffff needs just four bytes, so the offset half of a pair is checked
        // separately, after the mark has been ruled out.
        if (!fits(size, at, 4)) { err = "head table not ended"; out = MotHeadTable{}; return false; }
        const uint32_t id = bytes::get_u32le(d + at);
        if (id == 0xffffffffu) break;
        if (!fits(size, at, 8)) { err = "head table not ended"; out = MotHeadTable{}; return false; }
        const uint32_t off = bytes::get_u32le(d + at + 4);
        if (off % 4 != 0 || off >= size) { err = "head script offset out of range"; out = MotHeadTable{}; return false; }
        out.entries.push_back({id, int32_t(off / 4)});
    }
    return true;
}

// Length in words including the op and its frame: op 17 takes 6, two of them plus four arguments.
// Unknown ops and -1 give 0, and walkers must stop there or they would never move on.
int mothead_event_size(int32_t op) {
    switch (op) {
        case 0: case 1: case 2: case 3: case 7: case 8: case 24: case 25: return 2;
        case 9: case 10: case 11: case 12: case 13: case 14: case 16:
        case 18: case 19: case 20: case 21: case 22: case 23: return 3;
        case 4: case 5: case 15: return 4;
        case 6: return 5;
        case 17: return 6;
        default: return 0;
    }
}

// The limit 4 is the index of the last of the five set files and has to follow if sets are added.
int motion_set_clamp(int set) { return set < 0 ? 0 : set > 4 ? 4 : set; }

bool motion_set_acquire(int set) {
    set = motion_set_clamp(set);
    MotionState& s = st();
    // A set already in memory gains a reference without reading the file again.
    if (s.set_loaded[set]) {
        ++s.sets[set].refs;
        return true;
    }
    char name[64];
    std::snprintf(name, sizeof name, "rom/motion/%s", kSetFiles[set]);
    name[63] = 0;
    std::vector<uint8_t> img;
    if (!read_whole(name, img)) {
        log_print(2, "motion: cannot read %s\n", name);
        return false;
    }
    std::string err;
    // Raised before parsing, because the parser clears the set's slot even when it then refuses
    // the file.
    ++g_generation;
    if (!motion_set_parse(std::move(img), s.sets[set], err)) {
        log_print(2, "motion: %s refused: %s\n", name, err.c_str());
        s.sets[set] = MotionSetImage{};
        return false;
    }
    s.set_loaded[set] = true;
    return true;
}

// Does not clamp: a number outside the table or a set not loaded counts as empty, so motion_get
// returns null for it.
int32_t motion_set_count(int set) {
    if (set < 0 || set >= MOTION_SET_COUNT || !st().set_loaded[set]) return 0;
    return int32_t(st().sets[set].motions.size());
}

uint32_t motion_data_generation() { return g_generation; }

const MotionRecord* motion_get(int set, int number) {
    if (number < 0 || number >= motion_set_count(set)) return nullptr;
    return &st().sets[set].motions[size_t(number)];
}

// Does nothing when skeletons are already present, so new ones are read only after a release.
bool mot_bone_load() {
    MotionState& s = st();
    if (s.bones_loaded) return true;
    std::vector<uint8_t> img;
    if (!read_whole("rom/motion/mot_bone.bin", img)) {
        log_print(2, "motion: cannot read rom/motion/mot_bone.bin\n");
        return false;
    }
    std::string err;
    if (!mot_bone_parse(img.data(), img.size(), s.bones, err)) {
        log_print(2, "motion: rom/motion/mot_bone.bin refused: %s\n", err.c_str());
        s.bones = MotBoneImage{};
        return false;
    }
    s.bones_loaded = true;
    return true;
}

const MotSkeletonHeader* mot_bone_skeleton(int index) {
    const MotionState& s = st();
    if (!s.bones_loaded || index < 0 || size_t(index) >= s.bones.skeletons.size()) return nullptr;
    return &s.bones.skeletons[size_t(index)];
}

void mothead_load() {
    std::vector<uint8_t> img;
    MotionState& s = st();
    // Emptied first, so a missing file leaves no scripts rather than the old ones. The table
    // object itself stays in place, and a MotScript held from before would read the new words at
    // its old position.
    s.heads = MotHeadTable{};
    if (!read_whole("rom/motion/mothead.bin", img)) {
        log_print(2, "motion: cannot read rom/motion/mothead.bin; no motion has a head script\n");
        return;
    }
    std::string err;
    if (!mothead_parse(img.data(), img.size(), s.heads, err))
        log_print(2, "motion: rom/motion/mothead.bin refused: %s\n", err.c_str());
}

const MotHeadTable* mothead_table() { return &st().heads; }

MotScript mothead_find(uint32_t motion_id) {
    const MotHeadTable& t = st().heads;
    // Ids with the top bit set have no script. For the rest the search is linear, and the first of
    // duplicate entries wins.
    if (int32_t(motion_id) < 0) return {};
    for (const MotHeadEntry& e : t.entries)
        if (e.motion_id == motion_id) return {&t, e.word};
    return {};
}

// Expects a script standing on op 5. The list behind it is either plain events or a series of
// variants, each opened by -2 and closed by -1. In 5, -2, A, -1, -2, B, -1, -1, variant 0 starts
// at A and variant 1 at B.
MotScript mothead_event_list(MotScript head, int32_t variant) {
    if (!head.valid() || head.word(0) != 5) return {};
    MotScript list{head.table, head.pos + 1};
    if (list.word(0) != -2) return list;
    // Variants: each starts after a -2; a number past the last yields the ending -1.
    if (variant < 0) variant = 0;
    int32_t at = list.pos;
    for (int32_t v = 0;; ++v) {
        // `at` is on a -2 here.
        const MotScript start{head.table, at + 1};
        if (v == variant) return start;
        // Skip this variant's events up to its -1, then expect the next -2.
        int32_t p = start.pos;
        for (;;) {
            const MotScript e{head.table, p};
            const int32_t op = e.word(0);
            if (op == -1) break;
            const int size = mothead_event_size(op);
            // An op without a known length makes the next variant impossible to find, so the
            // result is no script at all.
            if (size == 0) return {};
            p += size;
        }
        const MotScript after{head.table, p + 1};
        if (after.word(0) != -2) return {head.table, p};  // the terminating -1: an empty list
        at = after.pos;
    }
}

// Searches the first variant only and returns a script standing on the first match, so word(1) is
// that event's frame. An invalid script means not found.
MotScript mothead_find_event(MotScript head, int32_t op) {
    if (!head.valid()) return {};
    MotScript at = head;
    for (;;) {
        const int32_t w = at.word(0);
        if (w == 0 || w == 2) at.pos += 2;
        else if (w == 1) at.pos += 3;
        else if (w == 5) break;
        else return {};  // -1, ops 3 and 4, or anything unknown
    }
    MotScript e = mothead_event_list(at, 0);
    while (e.valid()) {
        const int32_t eop = e.word(0);
        if (eop == -1) return {};
        const int size = mothead_event_size(eop);
        if (size == 0) return {};
        if (eop == op) return e;
        e.pos += size;
    }
    return {};
}

DbhdBundle* motion_data_load() {
    MotionState& s = st();
    ++g_generation;
    mothead_load();
    // Clears the sets together with their counts; otherwise motion_set_acquire would find them
    // loaded and just add a reference to the old data.
    for (int k = 0; k < MOTION_SET_COUNT; ++k) {
        s.set_loaded[k] = false;
        s.sets[k] = MotionSetImage{};
    }
    for (int k = 0; k < MOTION_SET_COUNT; ++k) motion_set_acquire(k);
    mot_bone_load();
    if (s.motdb) dbhd_free(s.motdb);
    s.motdb = dbhd_load("rom/motion/motdb.bin");
    // The state keeps ownership of the dictionary; the next load or release frees it.
    return s.motdb;
}

const DbhdBundle* motion_dictionary() { return st().motdb; }

// Gives back one reference per loaded set, so a set acquired elsewhere as well stays resident.
// Skeletons, dictionary and head scripts are dropped regardless of those counts.
void motion_data_release() {
    MotionState& s = st();
    ++g_generation;
    for (int k = 0; k < MOTION_SET_COUNT; ++k) {
        if (!s.set_loaded[k]) continue;
        if (--s.sets[k].refs <= 0) {
            s.sets[k] = MotionSetImage{};
            s.set_loaded[k] = false;
        }
    }
    s.bones = MotBoneImage{};
    s.bones_loaded = false;
    if (s.motdb) dbhd_free(s.motdb);
    s.motdb = nullptr;
    s.heads = MotHeadTable{};
}

// Runs no check, so the image must already meet the rules mot_bone_parse enforces.
void motion_data_install_bones(MotBoneImage img) {
    st().bones = std::move(img);
    st().bones_loaded = true;
}

void motion_data_install_set(int set, MotionSetImage img) {
    set = motion_set_clamp(set);
    ++g_generation;
    // The count arrives with the image: with refs at 0 or 1, the next release drops the set.
    st().sets[set] = std::move(img);
    st().set_loaded[set] = true;
}

// Replaces the words but not the table's address, so cursors taken earlier should be looked up
// again.
void motion_data_install_heads(MotHeadTable t) { st().heads = std::move(t); }
