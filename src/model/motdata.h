// Motion data: the skeleton file, the five motion set files and the motion-head
// scripts, read whole from rom/motion/ at start-up and kept until released. Every
// file is checked when it is read; what is handed out afterwards (bone
// descriptors, motion records, key streams, head scripts) are views into the
// checked images whose reads stay inside them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int MOTION_SET_COUNT = 5;
constexpr int MOT_BONE_MAX_CHILDREN = 16;
// Deeper skeletons would not fit on the matrix stack during evaluation.
constexpr int MOT_BONE_MAX_DEPTH = 96;

enum : uint16_t {
    MOTION_FLAG_IK_RELATIVE = 0x1,  // IK target keys are relative to the chain root
    MOTION_FLAG_WIDE_CHANNELS = 0x2,
};

// Channel mask bits, in the order a bone's channels take their runs from the stream.
extern const uint16_t kMotChannelBits[9];

struct MotBoneDesc {
    uint8_t kind;
    uint8_t chain;
    uint8_t local_frame;
    uint8_t child_count;
    float rest[9];  // translation x y z, rotation x y z, scale x y z
    uint16_t children[MOT_BONE_MAX_CHILDREN];
};

struct MotSkeletonHeader {
    uint16_t id;
    int16_t bone_count;
    std::vector<MotBoneDesc> bones;
};

// A bounded run of little-endian 16-bit words inside a loaded image.
struct MotWords {
    const uint8_t* begin = nullptr;
    const uint8_t* end = nullptr;
};

struct MotionRecord {
    uint16_t flags;
    uint16_t frame_count;
    MotWords channels;  // (bone, mask) pairs, 8- or 16-bit members
    MotWords keys;
};

struct MotionSetImage {
    std::vector<uint8_t> image;
    int32_t refs = 0;
    std::vector<MotionRecord> motions;
};

struct MotBoneImage {
    std::vector<MotSkeletonHeader> skeletons;
};

struct MotHeadEntry {
    uint32_t motion_id;
    int32_t word;  // position of the head script in the word image
};

struct MotHeadTable {
    std::vector<int32_t> words;  // the whole file as 32-bit words
    std::vector<MotHeadEntry> entries;
};

// A position in the head-script words; reads past the end give -1 (an end).
struct MotScript {
    const MotHeadTable* table = nullptr;
    int32_t pos = -1;
    bool valid() const { return table && pos >= 0; }
    int32_t word(int32_t k) const;
};

float half_to_float(uint16_t w);

// Reads a word of a view; past its end the end word (marker bit, frame 1) is returned
// so key runs and channel lists stop there.
uint16_t mot_word_at(const MotWords& w, const uint8_t* p);

// Parsers of the three formats; false with a reason when the image is refused.
bool mot_bone_parse(const uint8_t* data, size_t size, MotBoneImage& out, std::string& err);
bool motion_set_parse(std::vector<uint8_t> image, MotionSetImage& out, std::string& err);
bool mothead_parse(const uint8_t* data, size_t size, MotHeadTable& out, std::string& err);

// The resident data.
struct DbhdBundle;
DbhdBundle* motion_data_load();
const DbhdBundle* motion_dictionary();  // motdb.bin; null until loaded
void motion_data_release();
bool motion_set_acquire(int set);
int32_t motion_set_count(int set);
bool mot_bone_load();
void mothead_load();
int motion_set_clamp(int set);
// Changes whenever a motion set is loaded, installed or released: a record's address alone
// does not say its bytes are the same.
uint32_t motion_data_generation();
const MotionRecord* motion_get(int set, int number);
const MotSkeletonHeader* mot_bone_skeleton(int index);
const MotHeadTable* mothead_table();
MotScript mothead_find(uint32_t motion_id);
MotScript mothead_event_list(MotScript head, int32_t variant);
MotScript mothead_find_event(MotScript head, int32_t op);
int mothead_event_size(int32_t op);  // words including op and frame; 0 for an unknown op

// Installs parsed images directly (tests and tools that have no rom/ folder).
void motion_data_install_bones(MotBoneImage img);
void motion_data_install_set(int set, MotionSetImage img);
void motion_data_install_heads(MotHeadTable t);
