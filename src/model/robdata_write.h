// Writers of the robot data file and scene-object files, for romtool's demo data and the
// tests' fixtures.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct RobWriteItem {
    std::string texture, suffix;
};
struct RobWriteGroup {
    std::string name;
    std::vector<RobWriteItem> a, b;
    uint32_t word = 0;  // bits 0..7 are filled from the lists
};
struct RobWriteLocator {
    int16_t type = 1, bone = 0;
    float pos[3] = {0, 0, 0}, angles[3] = {0, 0, 0};
};
struct RobWriteEntry {
    std::string name;
    std::vector<RobWriteGroup> groups;
    std::string booster;  // empty: no booster block
    std::vector<RobWriteLocator> locators;
};
struct RobWriteKind {
    bool present = false;
    std::vector<RobWriteEntry> slots[7];  // written sorted by name
};
std::vector<uint8_t> rob_data_write(const std::vector<RobWriteKind>& kinds);

struct OsoWriteChannel {
    int16_t kind = 0;
    int8_t mode = 0;
    std::vector<std::array<float, 4>> keys;  // time, value, in tangent, out tangent
};
struct OsoWriteShape {
    uint8_t kind = 2, flags = 0, group = 0;
    float sphere[4] = {0, 0, 0, 1};  // kind 2
    uint32_t model_flags = 0;        // kinds 4 and 5
    std::string model;
};
struct OsoWriteNode {
    std::string name, mesh;
    uint32_t flags = 0;
    uint8_t frames_per_step = 0;
    int16_t switch_count = 0;
    std::vector<OsoWriteChannel> channels;
    float pos[3] = {0, 0, 0}, rot[3] = {0, 0, 0}, scale[3] = {1, 1, 1};
    float sphere[4] = {0, 0, 0, 1};
    std::vector<std::string> textures;  // empty: no slot list; else up to 5 names ("" = empty slot)
    std::vector<OsoWriteShape> shapes;
    std::vector<OsoWriteNode> children;
};
struct OsoWriteMaterial {
    int16_t key = 0;
    std::string name;
    std::vector<OsoWriteChannel> channels;
    std::vector<std::string> textures;
};
struct OsoWriteEntry {
    OsoWriteEntry() = default;
    OsoWriteEntry(int32_t k, std::vector<OsoWriteNode> r, std::vector<std::string> m = {},
                  std::vector<std::array<float, 3>> t = {})
        : kind(k), roots(std::move(r)), motions(std::move(m)), motion_times(std::move(t)) {}
    int32_t kind = 0;
    std::vector<OsoWriteNode> roots;  // the first is the tree root; the others its siblings
    std::vector<std::string> motions;
    std::vector<std::array<float, 3>> motion_times;  // flags (1 = loop), start, end per motion; default 0, 0, 1
    std::vector<uint8_t> index_table;                // up to 64 node numbers
    float start = 0, end = 0;                        // the entry's default times
};
struct OsoWriteDesc {
    std::string name;
    std::vector<OsoWriteEntry> entries;
    int32_t extra_nodes = 0;  // added to the node count the description declares
    std::vector<OsoWriteMaterial> materials;
};
std::vector<uint8_t> oso_file_write(const std::vector<OsoWriteDesc>& descs);
