// Motion sequences: rom/seqmot.bin (five rows of 311 sequences, each resolved through
// a tree of variants into up to three motions per body half, the information table and
// the transition table), the compiled weapon-to-motion table and the lookups over them.
// The file is checked whole when it is read; the tree is kept decoded, so resolution
// never reads outside what was checked. Main thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int SEQ_COUNT = 311;
constexpr int SEQ_ROWS = 5;
constexpr int SEQ_ACTIONS = 22;
constexpr int SEQ_POSTURES = 5;
constexpr int SEQ_CLASSES = 10;
constexpr size_t SEQ_ENTRY_SIZE = 32;
constexpr size_t SEQ_INFO_SIZE = 16;
constexpr size_t SEQ_HEADER_SIZE = 0x1C;
constexpr size_t SEQ_TRANSITION_COUNT = size_t(SEQ_COUNT) * SEQ_ACTIONS * SEQ_POSTURES * SEQ_CLASSES;
constexpr uint32_t SEQ_NO_MOTION = 0xFFFFFFFFu;

enum : uint32_t {
    SEQF_LOWER_LOOP0 = 0x1,
    SEQF_LOWER_LOOP1 = 0x2,
    SEQF_LOWER_HOLD0 = 0x4,
    SEQF_UPPER_LOOP0 = 0x10,
    SEQF_UPPER_LOOP1 = 0x20,
    SEQF_UPPER_HOLD0 = 0x40,
    SEQF_FOLLOW_MASK = 0x700,  // bits 8..10
    SEQF_ENTRY_MASK = 0x3800,  // bits 11..13
    SEQF_RESTART = 0x4000,
    SEQF_NO_BLEND = 0x8000,
    SEQF_NO_OFFSETS = 0x10000,
    SEQF_SEL_WEAPON = 0x20000,
    SEQF_SEL_INDEX4 = 0x40000,
    SEQF_SEL_HOLD = 0x80000,
    SEQF_SEL_VARIANT = 0x100000,
    SEQF_SEL_INDEX5 = 0x200000,
    SEQF_SEL_INDEX3 = 0x400000,
    SEQF_SEL_INDEX6 = 0x800000,
    SEQF_CARRY_FRAME = 0x2000000,
    SEQF_NO_ADVANCE = 0x4000000,
    SEQF_SEL_INDEX7 = 0x8000000,
    SEQF_SEL_INDEX8 = 0x10000000,
    SEQF_SEL_FINAL6 = 0x20000000,
};

// A decoded entry; `variants` indexes the decoded entry pool (-1 none) and
// `variant_count` is the length its selector declares.
struct MotionSeqEntry {
    uint32_t flags = 0;
    int32_t variants = -1;
    int32_t variant_count = 0;
    uint32_t upper_motion[3] = {SEQ_NO_MOTION, SEQ_NO_MOTION, SEQ_NO_MOTION};
    uint32_t lower_motion[3] = {SEQ_NO_MOTION, SEQ_NO_MOTION, SEQ_NO_MOTION};
};

struct MotionSeqInfo {
    uint32_t flags = 0;
    int32_t move_class = 0;
    int32_t posture = 0;
    int32_t action_type = 0;
};

struct SeqmotData {
    std::vector<MotionSeqEntry> pool;  // rows first (row r at row_base[r]), then sub-arrays
    int32_t row_base[SEQ_ROWS] = {-1, -1, -1, -1, -1};
    std::vector<MotionSeqInfo> info;   // SEQ_COUNT
    std::vector<int32_t> transition;   // SEQ_TRANSITION_COUNT
};

// Selector bits that relocate the variants field, with their sub-array lengths.
int seqmot_selector_count(uint32_t flags);

bool seqmot_parse(const uint8_t* data, size_t size, SeqmotData& out, std::string& err);

// Writer: an entry as a tree of its variants (each list sized as its selector declares).
struct SeqmotEntryDesc {
    uint32_t flags = 0;
    uint32_t upper_motion[3] = {SEQ_NO_MOTION, SEQ_NO_MOTION, SEQ_NO_MOTION};
    uint32_t lower_motion[3] = {SEQ_NO_MOTION, SEQ_NO_MOTION, SEQ_NO_MOTION};
    std::vector<SeqmotEntryDesc> variants;
};
struct SeqmotTransition {
    int cur, action, posture, cls, next;
};
struct SeqmotDesc {
    std::vector<SeqmotEntryDesc> rows[SEQ_ROWS];  // empty = absent row; else SEQ_COUNT entries
    MotionSeqInfo info[SEQ_COUNT];
    std::vector<SeqmotTransition> transitions;
};
// Layout: header, info table, rows and sub-arrays, transition table last.
std::vector<uint8_t> seqmot_write(const SeqmotDesc& d);

// Start-up: false (and logged) when rom/seqmot.bin is missing or refused.
bool seqmot_load();
void seqmot_unload();
bool seqmot_loaded();
void seqmot_install(SeqmotData d);  // tests and tools
const SeqmotData* seqmot_data();

const MotionSeqEntry& prd_get_motionsequence(int row, uint32_t seq, int arms_id, int hold_kind, int index4, int index3,
                                             int index5, int index6, int index7, int index8);

// The compiled arms motion table.
struct ArmsMotionRow {
    int8_t wpn_type, variant, variant_type2, pose, pose_type2;
};
ArmsMotionRow arms_motion_row(int arms_id);  // zeros and -1 poses above 1010
int arms_wpn_type(int arms_id);
int arms_motion_pose(int action_type, int arms_id);
int motion_hold_variant(int hold_kind);

// Information lookups; indexes above 310 read sequence 0.
const MotionSeqInfo& seqinfo(uint32_t seq);
int seqinfo_action_type(uint32_t seq);
int seqinfo_move_class(uint32_t seq);
int seqinfo_posture(uint32_t seq);
// Raw transition lookup; 0 outside the table's ranges.
int seqmot_transition(uint32_t cur, int action, int posture, int cls);
