// Object handles of every kind, shared by the handle and object-accessor tests.
#pragma once
#include "base/objhandle.h"

namespace sample {
inline constexpr ObjHandle PLAYER3 = 0x00000003;
inline constexpr ObjHandle MACHINE = 0x10003001;  // type 3 in bits 12..19
inline constexpr ObjHandle ITEM_OF_9 = 0x20000000 | (9u << 22) | 1;
inline constexpr ObjHandle FIELD_OBJ = 0x30000042;
inline constexpr ObjHandle CTPT7 = 0x40000007;
inline constexpr ObjHandle STG_POINT2 = 0x50000002;
inline constexpr ObjHandle STG_UNIT4 = 0x60000004;
inline constexpr ObjHandle CTPT_BASE1 = 0x80000001;
inline constexpr ObjHandle ENEMY_ZAKO = 0xB0000001;  // kind bits 0..2 = 1
inline constexpr ObjHandle ENEMY_BOSS = 0xB0000002;
inline constexpr ObjHandle MARKER9 = 0xC0000009;
inline constexpr ObjHandle LIST3_5 = 0xC0800005;
inline constexpr ObjHandle LIST2_6 = 0xC1000006;
inline constexpr ObjHandle STAGE_INFO3 = 0xC1800003;
inline constexpr ObjHandle SPOT4 = 0xC2000004;
}  // namespace sample
