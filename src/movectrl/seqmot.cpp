// Motion sequences: file checks and decoding, resolution, lookups.
#include "movectrl/seqmot.h"

#include <map>
#include <utility>

#include "arms/armstable.h"
#include "base/bytes.h"
#include "base/file.h"
#include "base/heap.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "movectrl/robmotion.h"

namespace {

// Decodes the motion sequence image into one flat entry pool plus information and transition
// tables, then answers lookups from them. seqmot_parse checks offsets against the image size and
// turns them into pool indexes; seqmot_load hands a good result to seqmot_install, which fills the
// one shared State. select_entry starts at a row's entry and follows selectors through sub-arrays,
// with prd_get_motionsequence and robmotion_resolve as its two ways in. While nothing is loaded,
// lookups return empty entries, zeros or null instead of failing. seqmot_write builds an image in
// the layout the parser reads.
struct Selector {
    uint32_t bit;
    int count;
};
// The selectors that relocate the variants field, in resolution order.
const Selector kRelocating[] = {
    {SEQF_SEL_WEAPON, 30}, {SEQF_SEL_INDEX4, 14}, {SEQF_SEL_HOLD, 7}, {SEQF_SEL_VARIANT, 12}, {SEQF_SEL_INDEX5, 5},
    {SEQF_SEL_INDEX3, 3},  {SEQF_SEL_INDEX6, 6},  {SEQF_SEL_INDEX7, 6}, {SEQF_SEL_INDEX8, 12},
};

// Reads 32 bytes without a bounds check, so the caller must have checked the range: flags at 0,
// the offset at 4, upper motions at 8 to 19, lower motions at 20 to 31.
MotionSeqEntry decode_entry(const uint8_t* p) {
    MotionSeqEntry e;
    e.flags = bytes::get_u32le(p);
    e.variants = int32_t(bytes::get_u32le(p + 4));  // the file offset until decoded
    for (int k = 0; k < 3; ++k) {
        e.upper_motion[k] = bytes::get_u32le(p + 8 + size_t(k) * 4);
        e.lower_motion[k] = bytes::get_u32le(p + 20 + size_t(k) * 4);
    }
    return e;
}

struct State {
    SeqmotData data;
    bool loaded = false;
};
// Made before any other static and gone after them all: the motion table is asked some
// 2,000 times a battle frame, and a function's own static pays a guard test on each ask.
constinit State g_state;
State& st() { return g_state; }

// Lookups return references, so the answer for "nothing loaded" needs an object that outlives the
// call.
const MotionSeqEntry kEmptyEntry{};
const MotionSeqInfo kEmptyInfo{};

}  // namespace

int seqmot_selector_count(uint32_t flags) {
    for (const Selector& s : kRelocating)
        if (flags & s.bit) return s.count;
    return 0;
}

// On failure out may be left partly filled, with file offsets still in some variants fields. Use
// it only after a true result.
bool seqmot_parse(const uint8_t* data, size_t size, SeqmotData& out, std::string& err) {
    out = SeqmotData{};
    if (!data || size < SEQ_HEADER_SIZE) { err = "shorter than its header"; return false; }
    // Offsets are widened to 64 bits so the range checks below cannot wrap: 0xFFFFFFF0 plus the
    // 4,976 bytes of the information table would come to 4,960 in 32 bits and pass.
    const uint64_t trans = bytes::get_u32le(data);
    const uint64_t info = bytes::get_u32le(data + 4);
    if (info + uint64_t(SEQ_COUNT) * SEQ_INFO_SIZE > size) { err = "information table outside the file"; return false; }
    if (trans + uint64_t(SEQ_TRANSITION_COUNT) * 4 > size) { err = "transition table outside the file"; return false; }
    out.info.resize(SEQ_COUNT);
    for (int i = 0; i < SEQ_COUNT; ++i) {
        const uint8_t* p = data + info + size_t(i) * SEQ_INFO_SIZE;
        out.info[size_t(i)] = {bytes::get_u32le(p), int32_t(bytes::get_u32le(p + 4)), int32_t(bytes::get_u32le(p + 8)),
                               int32_t(bytes::get_u32le(p + 12))};
    }
    out.transition.resize(SEQ_TRANSITION_COUNT);
    for (size_t i = 0; i < SEQ_TRANSITION_COUNT; ++i) out.transition[i] = int32_t(bytes::get_u32le(data + trans + i * 4));

    // A valid file shares a sub-array only by naming the same place; more decoded entries
    // than the file could hold several times over means a tree built to explode.
    const size_t pool_limit = (size / SEQ_ENTRY_SIZE) * 4 + size_t(SEQ_ROWS) * SEQ_COUNT;
    for (int r = 0; r < SEQ_ROWS; ++r) {
        const uint64_t ofs = bytes::get_u32le(data + 8 + size_t(r) * 4);
        // A zero offset marks an absent row; its row_base stays -1, which select_entry tests for.
        if (ofs == 0) continue;
        if (ofs + uint64_t(SEQ_COUNT) * SEQ_ENTRY_SIZE > size) { err = "sequence row outside the file"; return false; }
        out.row_base[r] = int32_t(out.pool.size());
        for (int i = 0; i < SEQ_COUNT; ++i) out.pool.push_back(decode_entry(data + ofs + size_t(i) * SEQ_ENTRY_SIZE));
    }
    // select_entry falls back to row 1 without testing that it exists, so data without it must not
    // get through.
    if (out.row_base[1] < 0 || out.row_base[2] < 0) { err = "rows 1 and 2 must be present"; return false; }

    std::map<std::pair<uint32_t, int>, int32_t> arrays;
    // The pool grows inside this loop and size() is read again on each pass, so appended
    // sub-arrays are resolved in turn, breadth first. Entries are reached by index because
    // push_back may move the storage and would leave a reference dangling.
    for (size_t i = 0; i < out.pool.size(); ++i) {
        const uint32_t flags = out.pool[i].flags;
        const uint32_t ofs = uint32_t(out.pool[i].variants);
        int relocating = 0;
        for (const Selector& s : kRelocating)
            if (flags & s.bit) ++relocating;
        // An entry has a single variants field, and its selector alone sets the array's length, so
        // two selectors would leave that length ambiguous.
        if (relocating > 1) { err = "an entry with several selectors"; return false; }
        const int count = seqmot_selector_count(flags);
        // From here the field holds a pool index, no longer a file offset. The offset was copied
        // out above, and -1 stands unless a sub-array is found.
        out.pool[i].variants = -1;
        out.pool[i].variant_count = 0;
        if (count == 0 || ofs == 0) continue;  // a final selector alone has no sub-array
        // Arrays are shared by offset and length together, since the same place read with another
        // length needs its own bounds check. This also ends cycles: an array that leads back to
        // itself is found here and not decoded again.
        auto found = arrays.find({ofs, count});
        int32_t base;
        if (found != arrays.end()) {
            base = found->second;
        } else {
            if (uint64_t(ofs) + uint64_t(count) * SEQ_ENTRY_SIZE > size) { err = "variant array outside the file"; return false; }
            if (out.pool.size() + size_t(count) > pool_limit) { err = "variant tree too large"; return false; }
            base = int32_t(out.pool.size());
            arrays.emplace(std::make_pair(ofs, count), base);
            for (int k = 0; k < count; ++k) out.pool.push_back(decode_entry(data + ofs + size_t(k) * SEQ_ENTRY_SIZE));
        }
        out.pool[i].variants = base;
        out.pool[i].variant_count = count;
    }
    return true;
}

std::vector<uint8_t> seqmot_write(const SeqmotDesc& d) {
    std::vector<uint8_t> out(SEQ_HEADER_SIZE, 0);
    // Takes an offset and asks for out.data() on each call, because the resizes below may move the
    // buffer.
    auto put_u32 = [&](size_t at, uint32_t v) { bytes::put_u32le(out.data() + at, v); };
    const size_t info = out.size();
    put_u32(4, uint32_t(info));
    out.resize(info + SEQ_COUNT * SEQ_INFO_SIZE);
    for (int i = 0; i < SEQ_COUNT; ++i) {
        uint8_t* p = out.data() + info + size_t(i) * SEQ_INFO_SIZE;
        bytes::put_u32le(p, d.info[i].flags);
        bytes::put_u32le(p + 4, uint32_t(d.info[i].move_class));
        bytes::put_u32le(p + 8, uint32_t(d.info[i].posture));
        bytes::put_u32le(p + 12, uint32_t(d.info[i].action_type));
    }
    // Arrays are written breadth first; each entry's variants field is patched once its
    // sub-array has a place.
    struct Pending {
        // The field's byte offset in the output, which stays right when the buffer moves; list
        // points into the caller's description, which does not change during the write.
        size_t at;
        const std::vector<SeqmotEntryDesc>* list;
    };
    std::vector<Pending> todo;
    auto write_array = [&](const std::vector<SeqmotEntryDesc>& list) {
        const size_t base = out.size();
        out.resize(base + list.size() * SEQ_ENTRY_SIZE);
        for (size_t k = 0; k < list.size(); ++k) {
            const SeqmotEntryDesc& e = list[k];
            const size_t at = base + k * SEQ_ENTRY_SIZE;
            put_u32(at, e.flags);
            for (int m = 0; m < 3; ++m) {
                put_u32(at + 8 + size_t(m) * 4, e.upper_motion[m]);
                put_u32(at + 20 + size_t(m) * 4, e.lower_motion[m]);
            }
            // With no variants the field keeps the zero from resize, which the parser reads as no
            // sub-array.
            if (!e.variants.empty()) todo.push_back({at + 4, &e.variants});
        }
        return base;
    };
    for (int r = 0; r < SEQ_ROWS; ++r)
        if (!d.rows[r].empty()) put_u32(8 + size_t(r) * 4, uint32_t(write_array(d.rows[r])));
    for (size_t k = 0; k < todo.size(); ++k) {
        const Pending p = todo[k];
        const size_t base = write_array(*p.list);
        put_u32(p.at, uint32_t(base));
    }
    const size_t trans = out.size();
    put_u32(0, uint32_t(trans));
    // Cells not named by a transition stay 0. When two transitions name the same cell, the later
    // one wins.
    out.resize(trans + SEQ_TRANSITION_COUNT * 4, 0);
    for (const SeqmotTransition& t : d.transitions) {
        // An out-of-range part is skipped, since it would land in another combination's cell or
        // outside the table.
        if (t.cur < 0 || t.cur >= SEQ_COUNT || t.action < 0 || t.action >= SEQ_ACTIONS || t.posture < 0 ||
            t.posture >= SEQ_POSTURES || t.cls < 0 || t.cls >= SEQ_CLASSES)
            continue;
        // One step of cls moves 1 cell, posture 10, action 50 and cur 1,100. So cur 2, action 3,
        // posture 4, cls 5 gives 2,200 + 150 + 40 + 5 = 2,395. seqmot_transition must use the same
        // order.
        const size_t i = ((size_t(t.cur) * SEQ_ACTIONS + size_t(t.action)) * SEQ_POSTURES + size_t(t.posture)) * SEQ_CLASSES +
                         size_t(t.cls);
        put_u32(trans + i * 4, uint32_t(t.next));
    }
    return out;
}

bool seqmot_load() {
    State& s = st();
    // The old data is dropped before the file is read, so a failed load leaves nothing loaded
    // rather than the previous sequences.
    s.loaded = false;
    s.data = SeqmotData{};
    uint8_t* img = load_file("rom/seqmot.bin");
    if (!img) {
        log_print(LOG_STAMP | LOG_SEV_ERROR, "seqmot: cannot read rom/seqmot.bin; robots have no motion sequences\n");
        return false;
    }
    const size_t size = fs_state()->file_last_size;
    std::string err;
    SeqmotData d;
    const bool ok = seqmot_parse(img, size, d, err);
    // The decoded data keeps no pointer into the image, so it can be freed before the result is
    // looked at, on both paths.
    mem_free(img);
    if (!ok) {
        log_print(LOG_STAMP | LOG_SEV_ERROR, "seqmot: rom/seqmot.bin refused (%s); robots have no motion sequences\n",
                  err.c_str());
        return false;
    }
    seqmot_install(std::move(d));
    return true;
}

void seqmot_unload() {
    st().data = SeqmotData{};
    st().loaded = false;
}

bool seqmot_loaded() { return st().loaded; }

// Nothing is checked here: lookups rely on row 1 being present and on each present row holding
// SEQ_COUNT entries. References returned earlier point into the replaced pool and must not be used
// afterwards.
void seqmot_install(SeqmotData d) {
    st().data = std::move(d);
    st().loaded = true;
}

const SeqmotData* seqmot_data() { return st().loaded ? &st().data : nullptr; }

namespace {
// Without a sub-array the entry stands for itself, and a bad index takes element 0. With variants
// 2000 and variant_count 7, index 4 gives pool[2004] and index 9 gives pool[2000].
const MotionSeqEntry& element(const SeqmotData& d, const MotionSeqEntry& e, int index) {
    if (e.variants < 0) return e;
    if (index < 0 || index >= e.variant_count) index = 0;
    return d.pool[size_t(e.variants) + size_t(index)];
}
}  // namespace

namespace {
// The entry's selectors in order; the weapon and the hold kind are asked (once each) only by
// an entry that selects on them.
template <class ArmsId, class HoldKind>
const MotionSeqEntry& select_entry(int row, uint32_t seq, ArmsId arms_id, HoldKind hold_kind, int index4, int index3,
                                   int index5, int index6, int index7, int index8) {
    const State& s = st();
    if (!s.loaded) return kEmptyEntry;
    const SeqmotData& d = s.data;
    // An unknown or absent row gives sequence 1 of row 1, whatever seq was asked; a seq above 310
    // in a present row gives that row's sequence 0.
    if (row < 0 || row >= SEQ_ROWS || d.row_base[row] < 0) return d.pool[size_t(d.row_base[1]) + 1];
    if (seq > uint32_t(SEQ_COUNT - 1)) return d.pool[size_t(d.row_base[row])];
    // Each step below tests the flags of the entry reached so far, so a nested selector is
    // followed only if its test comes later than the one that led to it.
    const MotionSeqEntry* e = &d.pool[size_t(d.row_base[row]) + seq];
    // With ARMS_NONE the step is skipped and the entry keeps its own motions, with its sub-array
    // still open to the last step.
    if ((e->flags & SEQF_SEL_WEAPON) && e->variants >= 0 && arms_id() != ARMS_NONE) {
        const int w = arms_wpn_type(arms_id());
        // Type 0 is only logged; element 0 is still taken.
        if (w == 0)
            dbg_print("ASSERT prd_get_motionsequence wpn_type is RC_WPN_NONE. arms_kind:[%d]. seq_index:[%d]\n", arms_id(),
                      int(seq));
        e = &element(d, *e, w);
    }
    // Zero keeps the entry itself, while an out-of-range value takes element 0: index4 5 gives
    // element 5, 20 gives element 0.
    if ((e->flags & SEQF_SEL_INDEX4) && index4 != 0 && e->variants >= 0)
        e = &element(d, *e, (index4 < 0 || index4 > 13) ? 0 : index4);
    if ((e->flags & SEQF_SEL_HOLD) && e->variants >= 0) e = &element(d, *e, motion_hold_variant(hold_kind()));
    if ((e->flags & SEQF_SEL_VARIANT) && e->variants >= 0) {
        const ArmsMotionRow m = arms_motion_row(arms_id());
        e = &element(d, *e, seqinfo(seq).action_type == 2 ? m.variant_type2 : m.variant);
    }
    if ((e->flags & SEQF_SEL_INDEX5) && e->variants >= 0) e = &element(d, *e, index5);
    if ((e->flags & SEQF_SEL_INDEX3) && e->variants >= 0) e = &element(d, *e, (index3 < 0 || index3 > 2) ? 0 : index3);
    if ((e->flags & SEQF_SEL_INDEX6) && e->variants >= 0) e = &element(d, *e, (index6 < 0 || index6 > 5) ? 0 : index6);
    if ((e->flags & SEQF_SEL_INDEX7) && e->variants >= 0) e = &element(d, *e, index7);
    if ((e->flags & SEQF_SEL_INDEX8) && e->variants >= 0) e = &element(d, *e, index8);
    // This bit has no sub-array of its own. It acts when the entry reached still has one, for
    // example a weapon array skipped for ARMS_NONE, and picks from it by index6.
    if ((e->flags & SEQF_SEL_FINAL6) && e->variants >= 0) e = &element(d, *e, (index6 < 0 || index6 > 5) ? 0 : index6);
    return *e;
}
}  // namespace

// The arguments are plain ints in a row, so a swap compiles silently; note that index3 comes
// before index5.
const MotionSeqEntry& prd_get_motionsequence(int row, uint32_t seq, int arms_id, int hold_kind, int index4, int index3,
                                             int index5, int index6, int index7, int index8) {
    return select_entry(
        row, seq, [arms_id] { return arms_id; }, [hold_kind] { return hold_kind; }, index4, index3, index5, index6,
        index7, index8);
}

const MotionSeqEntry& robmotion_resolve(const RobMotion& m, bool upper, uint32_t seq, int index4) {
    // Most entries select on neither: the weapon's id and the hold kind are walks of the arms
    // links, so each is taken when first needed.
    int arms = 0, hold = 0;
    // Separate flags, because no value of the id or hold kind is set aside to mean "not asked
    // yet".
    bool have_arms = false, have_hold = false;
    auto arms_id = [&] {
        if (!have_arms) arms = robmotion_arms_id(m), have_arms = true;
        return arms;
    };
    auto hold_kind = [&] {
        if (!have_hold) hold = robmotion_hold_kind(m), have_hold = true;
        return hold;
    };
    // The jump kind serves as index5 here.
    return select_entry(upper ? m.upper_row : m.lower_row, seq, arms_id, hold_kind, index4, m.index3, m.jump_kind,
                        m.index6, m.index7, m.index8);
}

const MotionSeqInfo& seqinfo(uint32_t seq) {
    const State& s = st();
    if (!s.loaded || s.data.info.empty()) return kEmptyInfo;
    return s.data.info[seq > uint32_t(SEQ_COUNT - 1) ? 0 : seq];
}

int seqinfo_action_type(uint32_t seq) { return seqinfo(seq).action_type; }
int seqinfo_move_class(uint32_t seq) { return seqinfo(seq).move_class; }
int seqinfo_posture(uint32_t seq) { return seqinfo(seq).posture; }

int seqmot_transition(uint32_t cur, int action, int posture, int cls) {
    const State& s = st();
    if (!s.loaded || s.data.transition.empty()) return 0;
    if (action < 0 || action >= SEQ_ACTIONS || posture < 0 || posture >= SEQ_POSTURES || cls < 0 || cls >= SEQ_CLASSES)
        return 0;
    // A bad cur reads as sequence 0, unlike the other three arguments, which return 0 at once.
    if (cur > uint32_t(SEQ_COUNT - 1)) cur = 0;
    const size_t i =
        ((size_t(cur) * SEQ_ACTIONS + size_t(action)) * SEQ_POSTURES + size_t(posture)) * SEQ_CLASSES + size_t(cls);
    return s.data.transition[i];
}

// Results stay within 0 to 6, matching the 7 elements of a SEQF_SEL_HOLD array; unlisted kinds
// share element 0.
int motion_hold_variant(int hold_kind) {
    switch (hold_kind) {
        case 3: return 1;
        case 8: return 5;
        case 9: return 4;
        case 25: return 3;
        case 26: return 2;
        case -1: return 6;
        default: return 0;
    }
}
