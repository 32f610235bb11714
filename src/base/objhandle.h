// ObjHandle: the 32-bit name of every object that can be aimed at, hit, locked on or
// reported over the network. Kind in bits 28..31, the lower 28 bits belong to the
// kind; 0xFFFFFFFF (-1) is no object. Handles are unsigned: range tests such as
// ">= 0xF0000000" compare unsigned. This module holds the field accessors, the kind
// masks of the collision queries and the small handle holders. The object accessors,
// which ask the module owning each kind, are the field's (field/objaccess.h).
#pragma once
#include <cstdint>

#include "base/mat.h"

using ObjHandle = uint32_t;

constexpr ObjHandle OBJ_HANDLE_NONE = 0xFFFFFFFFu;

enum ObjKind : uint32_t {
    OBJ_KIND_PLAYER = 0,
    OBJ_KIND_MACHINE = 1,
    OBJ_KIND_ITEM = 2,
    OBJ_KIND_FIELD_OBJECT = 3,
    OBJ_KIND_CONTROL_POINT = 4,
    OBJ_KIND_STGOBJ_POINT = 5,
    OBJ_KIND_STGOBJ_UNIT = 6,
    OBJ_KIND_CONTROL_POINT_BASE = 8,
    OBJ_KIND_ENEMY = 11,
    OBJ_KIND_COMPOSITE = 12,
    OBJ_KIND_NONE = 15,
};

// The owner of every robot's movement body in the collision world (the movement's,
// movectrl/robctrl.h). The body stands for no object: shots, sight lines and the robot's own
// probes skip it.
constexpr uint32_t ROBCTRL_BODY_OWNER = 0x90000000u;

// Composite (kind 12) sub-kinds in use, all of format 0.
constexpr uint32_t OBJ_SUB_MARKER = 0x0000000;
constexpr uint32_t OBJ_SUB_FIELD_LIST3 = 0x0800000;
constexpr uint32_t OBJ_SUB_FIELD_LIST2 = 0x1000000;
constexpr uint32_t OBJ_SUB_STAGE_INFO = 0x1800000;
constexpr uint32_t OBJ_SUB_STGOBJ_SPOT = 0x2000000;

inline uint32_t obj_handle_kind(const ObjHandle& h) { return h >> 28; }
inline ObjHandle obj_handle_make(uint32_t kind, uint32_t low28) {
    return (kind << 28) | (low28 & 0x0FFFFFFFu);
}

// Field accessors. The int32_t results use -1 for "not applicable".
int32_t obj_handle_format(const ObjHandle& h);
int32_t obj_handle_subkind(const ObjHandle& h);
int32_t obj_handle_subtype(const ObjHandle& h);
int32_t obj_handle_index(const ObjHandle& h);
uint32_t obj_handle_subtype_bit(const ObjHandle& h);
uint32_t obj_handle_key(const ObjHandle& h);  // 0xFFFFFFFF: no key
ObjHandle obj_handle_make_composite(uint32_t subkind, uint32_t index, ObjHandle* out);
uint32_t obj_handle_hit_mask(uint32_t subkind);
int obj_kind_net_code(int kind);
// Whether a kind mask of the collision queries selects the handle (0 selects all).
bool obj_handle_matches_mask(const ObjHandle& h, uint32_t mask);

// Holders.
struct HandlePair {
    ObjHandle handle;
    uint32_t value;
};
struct HandleList4 {
    uint32_t count;
    HandlePair pairs[4];
};

void handle_ref_init(ObjHandle& holder);
void handle_pair_init(HandlePair& pair);
void handle_list4_init(HandleList4& list);
bool handle_list4_add(HandleList4& list, ObjHandle h, uint32_t value);
int table5_value(int index);
