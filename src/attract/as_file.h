// AutoScene scene files (rom/as/*.bin): one cut-scene's timeline with cameras, models,
// robot characters, key-frame curves, events and locators. Every reference inside a file
// is a byte offset from its start. The reader checks the whole file (tag, version, every
// offset, count, curve, key list, string end, the frame rate) and builds its own records;
// nothing is written into the loaded bytes. The writer makes files of the same format
// (romtool's demo scenes and the tests).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ui2d/curve.h"

constexpr uint32_t AS_FILE_TAG = 0x4E435341u;  // "ASCN", at offset 4
constexpr uint32_t AS_FILE_VERSION = 1;        // at offset 8
constexpr size_t AS_HEADER_BYTES = 0x28;

enum AsItemKind : int32_t {
    AS_ITEM_CAMERA = 0,
    AS_ITEM_MODEL = 1,
    AS_ITEM_CHARA = 2,
    AS_ITEM_SPEED = 5,
    AS_ITEM_EVENT_TRACK = 6,
    AS_ITEM_NO_EVENTS = 9,
    AS_ITEM_SWITCH = 10,
    AS_ITEM_TRIGGER = 11,
};

// File flags.
constexpr uint32_t AS_FLAG_MOTION_NAMES = 0x1;  // motion events carry a name
constexpr uint32_t AS_FLAG_SOUND_NAMES = 0x2;   // sound and voice events carry a cue name

struct AsCurve {
    std::vector<SplineKey> keys;
    bool has_offset = false;  // the keys offset was not 0 (locators test this)
    bool present() const { return !keys.empty(); }
    float eval(float t) const;  // 0 for an absent curve
};

struct AsEvent {
    int32_t frame = 0, kind = 0, value = 0;
    std::vector<int32_t> args;  // words 4.. of the record
    std::string str4, str7;     // word 4 / word 7 as strings where the kind says so
    bool has_str4 = false, has_str7 = false;
    int32_t word(int n) const;  // word n of the record; 0 beyond its length
    float word_f(int n) const;  // the same bits as a float
};

struct AsNode {
    uint32_t flags = 0;
    std::string name;
    bool has_name = false;
    float t[3] = {0, 0, 0}, r[3] = {0, 0, 0}, s[3] = {1, 1, 1};
    int32_t matrix_slot = -1;
    bool has_channels = false;
    AsCurve ch[11];
    std::vector<int> children;  // indexes into the model's node list
};

struct AsClip {
    float t[3] = {0, 0, 0}, r[3] = {0, 0, 0}, s[3] = {1, 1, 1};
    bool attached = false;
    int32_t attach_slot = -1;            // matrix slot of the model node it starts from
    int attach_item = -1, attach_node = -1;  // writer: the model item and node it names
    bool has_channels = false;
    AsCurve ch[11];
};

struct AsCamera {
    int32_t id = 0;
    float aperture = 1.0f;  // film width, inches
    std::vector<AsCurve> curves;  // evaluated only with 8
};

struct AsModel {
    int32_t node_count = 0;      // as declared; 0: the model is ignored
    std::vector<AsNode> nodes;   // depth first, root first
};

struct AsChara {
    uint32_t flags = 0;  // bit 31: disabled
    std::string role;
    std::vector<AsClip> clips;
};

struct AsItem {
    int32_t kind = 0;
    std::string name;
    bool has_name = false;
    bool has_body = true;
    bool has_events = false;
    std::vector<AsEvent> events;
    AsCamera camera;
    AsModel model;
    AsChara chara;
    AsCurve curves[2];  // speed track: speed, game speed; switch track: [0]
    std::vector<AsClip> trigger_clips;
};

struct AsLocator {
    uint16_t kind = 0;
    float pos[3] = {0, 0, 0};  // kind 0
    AsCurve curves[7];         // kind 1: position, rotation, visibility
};

struct AsAttribute {
    std::string name;
    AsCurve curves[6];
};

struct AsScene {
    uint32_t flags = 0;
    int32_t frame_count = 0;
    float frame_rate = 60.0f;
    std::string name, attr;
    bool has_name = false, has_attr = false;
    std::vector<AsItem> items;
    std::vector<std::string> placed;
    std::vector<AsLocator> locators;
    std::vector<AsAttribute> attributes;
};

// False with the reason when any part of the file is out of bounds or malformed.
bool as_scene_parse(const uint8_t* data, size_t size, AsScene& out, std::string& err);
std::vector<uint8_t> as_scene_write(const AsScene& scene);
// A curve of one key (a constant) and of two keys with flat tangents.
AsCurve as_curve_const(float v);
AsCurve as_curve_line(float t0, float v0, float t1, float v1);
