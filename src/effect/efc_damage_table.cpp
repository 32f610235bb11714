// The damage table and the attach-point, spot, burst and splash helpers of the damage
// and status effect.
#include "effect/efc_damage_table.h"

#include <cstring>

#include "base/rand.h"
#include "effect/efc_callbacks.h"
#include "effect/efc_marks.h"
#include "effect/efc_tables.h"
#include "effect/emitter.h"
#include "model/scnobj.h"
#include "player/player.h"
#include "model/fldcol.h"
#include "stage/light_efc.h"

namespace {
// ---- attach point lists ----
constexpr AttachPoint part(int n) { return AttachPoint{1, n}; }
// Kind 2 is looked up as a named node and works on scene objects alone; robot_part_of rejects it.
constexpr AttachPoint eff(int n) { return AttachPoint{2, n}; }
// Kind 5 is looked up as an indexed node, again for scene objects alone.
constexpr AttachPoint att(int n) { return AttachPoint{5, n}; }
// One-entry arrays, because set takes its candidates as an array and reads the count from it.
constexpr AttachPoint kPlace[] = {{3, 0}};
constexpr AttachPoint kCentre[] = {{4, 0}};

constexpr AttachPoint kRobA[] = {part(3), part(12), part(6), part(14)};
constexpr AttachPoint kRobB[] = {part(4), part(5), part(3), part(12)};
// Twelve candidates for three emitters, so the places differ from one robot to the next.
constexpr AttachPoint kRobC[] = {part(6),  part(7),  part(8),  part(9),  part(10), part(11),
                                 part(13), part(14), part(15), part(16), part(17), part(18)};
constexpr AttachPoint kRobD[] = {part(0), part(12), part(6), part(7), part(8), part(9), part(15), part(16)};
// Four candidates for the four emitters of kRob10. Points within a spot are not shared, so each
// part gets one.
constexpr AttachPoint kRobE[] = {part(15), part(16), part(17), part(18)};
constexpr AttachPoint kPart3[] = {part(3)};

// Builds one look from a candidate list: N is the number of places, n how many emitters run at
// once. Leaving out e1 gives both variants the same emitter, so set(kRobA, 2, 85) means four
// places, two emitters and {85, 85}. The set stores a pointer to the array, so the array must
// outlive it.
template <size_t N>
constexpr EffectSet set(const AttachPoint (&p)[N], int n, int e, float s = 1.0f, int e1 = -1, int mode = 0) {
    return EffectSet{p, uint8_t(N), uint8_t(n), uint8_t(mode), s, {e, e1 < 0 ? e : e1}};
}
// Stands at index 0 of every spot look, so level 0 selects it.
constexpr EffectSet kNone{};

// ---- the robot look (rows 0 to 2) ----
const EffectSet kRob0[5] = {kNone, set(kRobA, 2, 85), set(kRobB, 3, 86), set(kRobC, 3, 87), set(kRobA, 2, 87)};
const EffectSet kRob1[5] = {kNone, set(kRobB, 1, 88), set(kRobB, 1, 88), set(kRobB, 1, 88), kNone};
// Levels 1 and 2 are equal, so going from a hit to a heavy hit leaves the running emitters alone.
const EffectSet kRob2[5] = {kNone, set(kRobD, 4, 89), set(kRobD, 4, 89), set(kRobD, 4, 89), kNone};
const EffectSet kRob3[5] = {kNone, set(kPlace, 1, 91), set(kPlace, 1, 91), set(kPlace, 1, 91), kNone};
const EffectSet kRob4[5] = {kNone, set(kPlace, 1, 92), set(kPlace, 1, 92), set(kPlace, 1, 92), kNone};
const EffectSet kRob5[5] = {kNone, set(kRobB, 1, 90), set(kRobB, 1, 90), set(kRobB, 1, 90), kNone};
const EffectSet kRob6[5] = {kNone, set(kPlace, 1, 1839), set(kPlace, 1, 1839), set(kPlace, 1, 1839), kNone};
// The last number is the emitter for variant 1. Levels 1 to 3 follow the level gauge.
const EffectSet kRob7[5] = {kNone, set(kCentre, 1, 2013, 1, 2254), set(kCentre, 1, 2014, 1, 2255),
                            set(kCentre, 1, 2015, 1, 2256), set(kCentre, 1, 2015, 1, 2256)};
// Uses the same gauge level as kRob7 but is empty at level 1, so it joins in from level 2.
const EffectSet kRob8[5] = {kNone, kNone, set(kPlace, 1, 2036, 1, 2258), set(kPlace, 1, 2037, 1, 2259),
                            set(kPlace, 1, 2037, 1, 2259)};
const EffectSet kRob9[5] = {kNone, set(kCentre, 1, 2041), set(kCentre, 1, 2042), set(kCentre, 1, 2042),
                            set(kCentre, 1, 2042)};
const EffectSet kRob10[5] = {kNone, set(kRobE, 4, 2016), set(kRobE, 4, 2016), set(kRobE, 4, 2016), kNone};
const EffectSet kRob11[5] = {kNone, set(kPart3, 1, 2249), set(kPart3, 1, 2250), set(kPart3, 1, 2250), kNone};
const EffectSet kRob12[5] = {kNone, set(kPart3, 1, 2260), set(kPart3, 1, 2260), set(kPart3, 1, 2260), kNone};
const EffectSet kRob13[5] = {kNone, set(kPart3, 1, 2556), set(kPart3, 1, 2556), set(kPart3, 1, 2556), kNone};
const EffectSet kRob14[5] = {kNone, set(kPart3, 1, 2614), set(kPart3, 1, 2614), set(kPart3, 1, 2614), kNone};

// ---- object looks ----
// Spot 0 (levels 1..3 at the candidates, level 4 optional), spot 2 (4 x 89 or as given),
// spot 3 (91 at point 4).
#define OBJ_SPOT0(name, cand, n1, e1, n2, e2, n3, e3, s, l4)                                                  \
    const EffectSet name[5] = {kNone, set(cand, n1, e1, s), set(cand, n2, e2, s), set(cand, n3, e3, s), l4}
// For spots that are simply on or off: levels 1 to 3 look the same and level 4 is empty.
#define OBJ_SPOT(name, cand, n, e, s) \
    const EffectSet name[5] = {kNone, set(cand, n, e, s), set(cand, n, e, s), set(cand, n, e, s), kNone}
// Three different levels like OBJ_SPOT0, but with level 4 empty, so a row that asks for level 4
// shows nothing at this spot.
#define OBJ_SPOT3(name, n1, e1, n2, e2, n3, e3, cand, s) \
    const EffectSet name[5] = {kNone, set(cand, n1, e1, s), set(cand, n2, e2, s), set(cand, n3, e3, s), kNone}

constexpr AttachPoint kRocket[] = {eff(0), eff(1), eff(2)};
OBJ_SPOT0(kRocket0, kRocket, 2, 85, 2, 86, 2, 86, 2.0f, set(kCentre, 1, 87, 2.5f));
// Four emitters are asked for but there are three places, and slots do not share a place, so at
// most three run.
OBJ_SPOT(kRocket2, kRocket, 4, 89, 2.0f);
OBJ_SPOT(kRocket3, kCentre, 1, 91, 2.5f);

constexpr AttachPoint kAba[] = {eff(0), eff(1), att(0), eff(2)};
OBJ_SPOT0(kAba0, kAba, 2, 85, 2, 86, 2, 86, 1.2f, set(kCentre, 1, 87, 1.5f));
OBJ_SPOT(kAba2, kAba, 4, 89, 1.2f);
OBJ_SPOT(kAba3, kCentre, 1, 91, 1.2f);

constexpr AttachPoint kRadar[] = {eff(0), eff(1), eff(2), eff(3)};
OBJ_SPOT0(kRadar0, kRadar, 2, 85, 2, 86, 2, 86, 3.0f, set(kCentre, 1, 87, 3.5f));
OBJ_SPOT(kRadar2, kRadar, 4, 89, 3.0f);
OBJ_SPOT(kRadar3, kCentre, 1, 91, 3.0f);

// Spots 0 and 2 have four places in common. That is allowed, because a taken place is checked
// within one spot and not across spots.
constexpr AttachPoint kHover0Pts[] = {eff(0), eff(3), att(61), att(62), att(23), eff(4)};
constexpr AttachPoint kHover2Pts[] = {eff(1), eff(2), att(61), att(62), att(23), eff(4)};
OBJ_SPOT3(kHover0, 2, 1059, 3, 1060, 4, 1060, kHover0Pts, 1.0f);
OBJ_SPOT3(kHover2, 4, 1057, 4, 1058, 4, 1058, kHover2Pts, 1.0f);
OBJ_SPOT(kHover3, kCentre, 1, 91, 4.0f);

constexpr AttachPoint kMarker[] = {att(17), att(18), att(20)};
OBJ_SPOT3(kMarker0, 2, 85, 2, 86, 2, 86, kMarker, 1.2f);
OBJ_SPOT(kMarker2, kMarker, 2, 89, 1.2f);

constexpr AttachPoint kZako[] = {att(23), att(24)};
constexpr AttachPoint kAtt22[] = {att(22)};
OBJ_SPOT0(kZako0, kZako, 1, 85, 1, 86, 2, 86, 2.0f, set(kAtt22, 1, 87, 3.0f));
// With two places, at most two of the three emitters find a free one.
OBJ_SPOT(kZako2, kZako, 3, 89, 1.2f);
OBJ_SPOT(kZako5, kAtt22, 1, 1956, 1.0f);

constexpr AttachPoint kAtt17[] = {att(17)};
// One emitter at the centre, which for a scene object is node 0.
OBJ_SPOT3(kBossA0, 1, 85, 1, 86, 1, 86, kCentre, 1.0f);
OBJ_SPOT(kBossA2, kAtt17, 1, 89, 5.0f);
constexpr AttachPoint kBoss1B[] = {att(0), att(1), att(2), att(3)};
OBJ_SPOT3(kBoss1B0, 1, 85, 1, 86, 1, 87, kBoss1B, 1.0f);
OBJ_SPOT(kBoss1B2, kBoss1B, 3, 89, 5.0f);
constexpr AttachPoint kBoss2B[] = {att(0), att(17), att(1)};
OBJ_SPOT3(kBoss2B0, 1, 85, 1, 86, 1, 87, kBoss2B, 1.0f);
OBJ_SPOT(kBoss2B2, kBoss2B, 3, 89, 5.0f);

constexpr AttachPoint kAether[] = {att(18), att(20)};
OBJ_SPOT3(kAether0, 1, 85, 1, 86, 2, 87, kAether, 2.0f);
OBJ_SPOT(kAether2, kAether, 2, 89, 1.5f);
constexpr AttachPoint kMissile[] = {att(17), att(18)};
OBJ_SPOT3(kMissile0, 2, 85, 2, 86, 2, 87, kMissile, 12.0f);
OBJ_SPOT(kMissile2, kMissile, 2, 89, 8.0f);
constexpr AttachPoint kMiddle[] = {eff(0), eff(1), att(0), att(1)};
OBJ_SPOT3(kMiddle0, 2, 85, 3, 86, 3, 87, kMiddle, 5.0f);
OBJ_SPOT(kMiddle2, kMiddle, 3, 89, 3.0f);

// ---- bursts, splash and downed sets ----
const EffectSet kGround43 = set(kCentre, 1, 43, 1.0f, -1, 1);
const EffectSet kGround43x2 = set(kCentre, 1, 43, 2.0f, -1, 1);
const EffectSet kGround43s = set(kCentre, 1, 43, 0.8f, -1, 1);
const EffectSet kGround1596 = set(kCentre, 1, 1596, 1.0f, -1, 1);
const EffectSet kGround1859 = set(kCentre, 1, 1859, 1.0f, -1, 1);
constexpr AttachPoint kEff4[] = {eff(4)};
const EffectSet kGround1862 = set(kEff4, 1, 1862, 1.0f, -1, 1);
constexpr AttachPoint kEff5[] = {eff(5)};
const EffectSet kHoverB = set(kEff5, 1, 44);
const EffectSet kWallA = set(kAtt17, 1, 45);
const EffectSet kWallB = set(kAtt17, 1, 46);
constexpr AttachPoint kFloor4[] = {att(17), att(18), att(20), att(21)};
constexpr AttachPoint kFloor2[] = {att(17), att(18)};
// A burst plays at each listed point whatever the emitter count says, so these sets give four
// bursts although n is 1.
const EffectSet kFloorA4 = set(kFloor4, 1, 47), kFloorB4 = set(kFloor4, 1, 48);
const EffectSet kFloorA2 = set(kFloor2, 1, 47), kFloorB2 = set(kFloor2, 1, 48);
const EffectSet kFloorA1 = set(kAtt17, 1, 47), kFloorB1 = set(kAtt17, 1, 48);
const EffectSet kFloorEA = set(kFloor2, 1, 49), kFloorEB = set(kFloor2, 1, 50);
constexpr AttachPoint kEff0to3[] = {eff(0), eff(1), eff(2), eff(3)};
// The splash code goes by the number of points, so this gives four splashes, one per point; the 8
// is not read there.
const EffectSet kFloorESplash = set(kEff0to3, 8, 42);
const EffectSet kZakoB = set(kAtt22, 1, 1595);
// Mode 2 aims the burst along the third axis of the node's matrix instead of straight up.
const EffectSet kDirected1608 = set(kAtt17, 1, 1608, 1.0f, -1, 2);
const EffectSet kDirected1609 = set(kAtt17, 1, 1609, 1.0f, -1, 2);
// Serves as a place rather than an emitter: the effect reads its count and first point to put the
// downed object and its light.
const EffectSet kDownedRobot = set(kCentre, 1, 0);
const EffectSet kDownedZako = set(kAtt22, 1, 0);

// The arguments of one row. spots refers to a list that may be a temporary, so a RowInit must be
// used up before the statement that created it ends; make copies the entries in time.
struct RowInit {
    int kind, cls;
    const char* name;
    std::initializer_list<std::pair<int, const EffectSet*>> spots;
    const EffectSet *a, *b, *splash, *downed;
    uint32_t downed_object, death_object;
    float rs[3];
    uint8_t death_level;
};

// Copies the listed spots by index and leaves the others at the DamageRow default. An index must
// be below EFC_DAMAGE_SPOTS, since it is not checked.
DamageRow make(const RowInit& r) {
    DamageRow d;
    d.owner_kind = r.kind;
    d.owner_class = r.cls;
    d.name = r.name;
    for (const auto& s : r.spots) d.spots[s.first] = s.second;
    d.burst_a = r.a;
    d.burst_b = r.b;
    d.splash = r.splash;
    d.downed = r.downed;
    d.downed_object = r.downed_object;
    d.death_object = r.death_object;
    for (int k = 0; k < 3; ++k) d.recovery_scale[k] = r.rs[k];
    d.death_level = r.death_level;
    return d;
}

const std::initializer_list<std::pair<int, const EffectSet*>> kRobotSpots = {
    {0, kRob0},  {1, kRob1},  {2, kRob2},  {3, kRob3},   {4, kRob4},   {5, kRob5},   {6, kRob6},  {7, kRob7},
    {8, kRob8},  {9, kRob9},  {10, kRob10}, {11, kRob11}, {12, kRob12}, {13, kRob13}, {14, kRob14}};

// Builds the rows once, on the first call. They live in a static array, so the row pointer an
// effect keeps stays valid.
const DamageRow* table() {
    static const DamageRow* rows = [] {
        static DamageRow t[EFC_DAMAGE_ROWS];
        int i = 0;
        // Writes the next row without checking the bound, so EFC_DAMAGE_ROWS must cover every add
        // below, loops included.
        auto add = [&](const RowInit& r) { t[i++] = make(r); };
        // Rows 0 to 2 have an empty name and are found by owner kind. Class 0 switches on the
        // robot-only parts of the effect, such as barrier, aura and shield.
        add({0, 0, "", kRobotSpots, nullptr, &kGround43, nullptr, &kDownedRobot, 0x300300, 0, {1, 1, 1}, 0});
        add({1, 0, "", kRobotSpots, nullptr, &kGround1596, nullptr, &kDownedRobot, 0x300300, 0, {1, 1, 1}, 0});
        // The same spots as a robot, but class 1 leaves the robot-only parts off.
        add({2, 1, "", kRobotSpots, nullptr, &kGround43, nullptr, nullptr, 0, 0, {1, 1, 1}, 0});
        // For scene objects the name is what follows the first underscore of the instance's name,
        // and it must match exactly.
        add({3, 2, "ROCKETARTILLERY01", {{0, kRocket0}, {2, kRocket2}, {3, kRocket3}}, nullptr, &kGround43, nullptr,
             nullptr, 0, 0, {3, 1.5f, 3}, 1});
        for (const char* n : {"ABA01A", "ABA01B", "ABA01C"})
            add({3, 2, n, {{0, kAba0}, {2, kAba2}, {3, kAba3}}, nullptr, &kGround43, nullptr, nullptr, 0, 0,
                 {1, 1.5f, 1}, 1});
        add({3, 2, "RADAR01", {{0, kRadar0}, {2, kRadar2}, {3, kRadar3}}, nullptr, &kGround43x2, nullptr, nullptr, 0,
             0, {4, 2, 4}, 1});
        for (const char* n : {"HOVERCRAFT_B", "HOVERCRAFT_C"})
            add({3, 2, n, {{0, kHover0}, {2, kHover2}, {3, kHover3}}, nullptr, &kHoverB, nullptr, nullptr, 0,
                 0x601200, {4, 2, 4}, 0});
        // No spots at all: this row reacts with burst A on the event bit and burst B on entering
        // state 0.
        add({3, 2, "BREAKWALL_A", {}, &kWallA, &kWallB, nullptr, nullptr, 0, 0, {4, 2, 4}, 0});
        add({3, 2, "BREAKFLOOR_A1", {}, &kFloorA4, &kFloorB4, nullptr, nullptr, 0, 0, {4, 2, 4}, 0});
        add({3, 2, "BREAKFLOOR_B1", {}, &kFloorA2, &kFloorB2, nullptr, nullptr, 0, 0, {4, 2, 4}, 0});
        add({3, 2, "BREAKFLOOR_C1", {}, &kFloorA1, &kFloorB1, nullptr, nullptr, 0, 0, {4, 2, 4}, 0});
        add({3, 2, "BREAKFLOOR_D1", {}, &kFloorA2, &kFloorB2, nullptr, nullptr, 0, 0, {4, 2, 4}, 0});
        // The one row with a splash set.
        add({3, 2, "BREAKFLOOR_E1", {}, &kFloorEA, &kFloorEB, &kFloorESplash, nullptr, 0, 0, {4, 2, 4}, 0});
        add({3, 2, "S_MARKER_01", {{0, kMarker0}, {2, kMarker2}}, nullptr, &kGround43, nullptr, nullptr, 0, 0,
             {1, 1, 1}, 1});
        for (const char* n :
             {"ENE_ZAKO_FLY_A01", "ENE_ZAKO_FLY_B01", "ENE_ZAKO_FLY_C01", "ENE_ZAKO_WALK_A01", "ENE_ZAKO_WALK_B01"})
            add({3, 2, n, {{0, kZako0}, {2, kZako2}, {5, kZako5}}, nullptr, &kZakoB, nullptr, &kDownedZako, 0,
                 0x601d00, {1, 1.5f, 1}, 0});
        const char* boss[10] = {"BOSS_01_WEP_A01", "BOSS_01CV_WEP_A01", "BOSS_01_WEP_B01", "BOSS_01CV_WEP_B01",
                                "BOSS_02_WEP_A01", "BOSS_02CV_WEP_A01", "BOSS_02_WEP_B01", "BOSS_02CV_WEP_B01",
                                "BOSS_02_SUBCORE_01", "BOSS_02CV_SUBCORE_01"};
        for (int k = 0; k < 10; ++k) {
            // True for the four WEP_B names, so this depends on the order of the list above. For k
            // = 6 it is true and k is not below 4, which selects kBoss2B0 and kBoss2B2; the two
            // SUBCORE names share the A look.
            const bool b = k == 2 || k == 3 || k == 6 || k == 7;
            const EffectSet* s0 = !b ? kBossA0 : k < 4 ? kBoss1B0 : kBoss2B0;
            const EffectSet* s2 = !b ? kBossA2 : k < 4 ? kBoss1B2 : kBoss2B2;
            add({3, 2, boss[k], {{0, s0}, {2, s2}}, nullptr, b ? &kDirected1609 : &kDirected1608, nullptr, nullptr,
                 0, 0, {1, 1, 1}, 1});
        }
        add({3, 2, "ORDER_AETHER_01", {{0, kAether0}, {2, kAether2}}, nullptr, &kGround43s, nullptr, nullptr, 0,
             0x2801600, {4, 2, 4}, 0});
        add({3, 2, "ORDER_MISSILE_01", {{0, kMissile0}, {2, kMissile2}}, nullptr, &kGround1859, nullptr, nullptr, 0,
             0x2801500, {4, 2, 4}, 0});
        add({3, 2, "ORDER_MIDDLE_01", {{0, kMiddle0}, {2, kMiddle2}}, nullptr, &kGround1862, nullptr, nullptr, 0,
             0x2801400, {4, 2, 4}, 0});
        return t;
    }();
    return rows;
}

bool robot_owner(int kind) { return kind >= 0 && kind <= 2; }

// Maps an attach point to a robot part number. -1 and -2 are valid results, so callers must test
// for less than -2; -3 marks a point that robots do not have, for instance part 31.
int robot_part_of(const AttachPoint& p) {
    switch (p.kind) {
    case 1:
        return p.value >= 0 && p.value <= 30 ? p.value : -3;
    case 3:
        return -1;
    case 4:
        return 2;
    case -2:  // the secondary matrix (trail emitter only)
        return -2;
    default:
        return -3;
    }
}
}  // namespace

// Out-of-range indexes are clamped to the first or last row, so the reference is valid for any
// input.
const DamageRow& efc_damage_row(int index) {
    return table()[index < 0 ? 0 : index >= EFC_DAMAGE_ROWS ? EFC_DAMAGE_ROWS - 1 : index];
}

// Finds the row for an owner, or null. A scene object is matched by the name after its first
// underscore: X_BREAKWALL_A gives BREAKWALL_A, and later underscores stay in the name. Other kinds
// match on the empty name.
const DamageRow* efc_emitter_set_lookup(int owner_kind, int32_t owner) {
    const char* name = "";
    if (owner_kind == 3) {
        // Checked before the lookup: a handle with its low 16 bits above 511 gets no row.
        if ((uint32_t(owner) & 0xFFFF) > 511) return nullptr;
        const OsoInstance* inst = oso_get_instance(uint32_t(owner));
        if (!inst || !inst->desc) return nullptr;
        const char* us = std::strchr(inst->desc->name.c_str(), '_');
        if (!us) return nullptr;
        name = us + 1;
    }
    for (int i = 0; i < EFC_DAMAGE_ROWS; ++i)
        if (table()[i].owner_kind == owner_kind && std::strcmp(table()[i].name, name) == 0) return &table()[i];
    return nullptr;
}

// Gives a node number, or -1 if there is none. For robots -1 can also mean a real part, which is
// why efc_point_locator calls robot_part_of itself for them.
int efc_point_node(int owner_kind, int32_t owner, const AttachPoint& p) {
    if (robot_owner(owner_kind)) return robot_part_of(p) >= -2 ? robot_part_of(p) : -1;
    if (owner_kind != 3) return -1;
    const OsoHandle h = uint32_t(owner);
    if (!oso_get_instance(h)) return -1;
    switch (p.kind) {
    case 2: {
        const int n = oso_get_named_node(h, p.value);
        // A result of 0 from the lookup counts as not found, so it cannot be confused with node 0,
        // which kinds 3 and 4 return on purpose.
        return n ? n : -1;
    }
    case 3:
    case 4:
        return 0;
    case 5: {
        const int n = oso_get_indexed_node(h, p.value);
        return n ? n : -1;
    }
    default:
        return -1;
    }
}

// Describes a point as a callback with two arguments, which emitters can evaluate again later as
// the owner moves. out may be null for a pure test, and it is untouched on failure.
bool efc_point_locator(int owner_kind, int32_t owner, const AttachPoint& p, LocatorTriple* out) {
    LocatorTriple t;
    if (owner_kind == 0 || owner_kind == 1) {
        const int part = robot_part_of(p);
        if (part < -2) return false;
        // The robot is asked for every time: a removed robot resolves nothing.
        const RobModel* m = get_player_robot(owner);
        const uint32_t ref = efc_rob_model_ref(m);
        if (!ref) return false;
        t.callback = efc_cb_robot_part;
        t.first = ref;
        // The negative parts pass through as large unsigned values, so -1 becomes 0xFFFFFFFF.
        t.second = uint32_t(part);
    } else if (owner_kind == 2) {
        if (robot_part_of(p) < -2) return false;
        t.callback = efc_cb_as_actor;
        t.first = uint32_t(owner);
    } else {
        const int n = efc_point_node(owner_kind, owner, p);
        if (n < 0) return false;
        t.callback = efc_cb_oso_node;
        t.first = uint32_t(owner);
        t.second = uint32_t(n);
    }
    if (out) *out = t;
    return true;
}

// Resolves the locator and runs its callback at once, giving the matrix as it is now. On failure
// out keeps its old value, which callers use as a fallback.
bool efc_point_matrix(int owner_kind, int32_t owner, const AttachPoint& p, Mat4* out) {
    LocatorTriple t;
    if (!efc_point_locator(owner_kind, owner, p, &t)) return false;
    Mat4 m;
    if (!t.callback(t.first, t.second, m.m)) return false;
    if (out) *out = m;
    return true;
}

bool efc_point_position(int owner_kind, int32_t owner, const AttachPoint& p, Vec3* out) {
    Mat4 m;
    if (!efc_point_matrix(owner_kind, owner, p, &m)) return false;
    // The matrix is stored by rows, so the translation is at 3, 7 and 11.
    if (out) *out = Vec3{m.m[3], m.m[7], m.m[11]};
    return true;
}

// Fills the settings shared by the damage emitters. Just the low two bits of group_word count: for
// 2, and equally for 6, the group is 2 and the flags are 0x21.
void efc_damage_params(EmitterParams* p, int32_t group_word, float scale) {
    emitter_params_init(p, group_word & 3);
    p->flags = uint32_t((group_word & 3) << 4) | 1u;
    p->rate_scale = 1.0f;
    p->spawn_cull = -1.0f;
    p->update_cull = -1.0f;
    p->scale = scale;
    p->alpha = 1.0f;
    p->life_scale = 1.0f;
}

// Draws a random candidate that no other slot of the spot is using. It gives up after 16 tries and
// returns the default point, which callers recognise by kind 0.
AttachPoint efc_damage_spot_pick(const DamageSpot* spot, const EffectSet& level) {
    if (!spot || !level.points || level.count == 0) return AttachPoint{};
    for (int tries = 0; tries < 16; ++tries) {
        // The project's generator, never the host library's.
        const int i = int(int64_t(game_rand()) * level.count / (GAME_RAND_MAX + 1));
        const AttachPoint c = level.points[i];
        bool taken = false;
        for (const DamageSlot& s : spot->slot) taken = taken || (s.point.kind != 0 && s.point == c);
        if (!taken) return c;
    }
    return AttachPoint{};
}

// Brings up to eight slots in line with the level. Slots that already run the right emitter at a
// valid place are left alone, so calling it every frame does not restart them.
void efc_damage_spot_update(DamageSpot* spot, int level, int owner_kind, int32_t owner, int32_t group_word) {
    if (!spot || !spot->def) return;
    const EffectSet& L = spot->def[level < 0 ? 0 : level > 4 ? 4 : level];
    const int used = L.emitters > 8 ? 8 : L.emitters;
    const int want = L.emitter[spot->variant ? 1 : 0];
    for (int i = 0; i < 8; ++i) {
        DamageSlot& s = spot->slot[i];
        // Slots beyond the level's count are emptied as well as stopped, so they start afresh when
        // a later level needs them.
        if (i >= used) {
            s.emitter = 0;
            s.point = AttachPoint{};
            emitter_stop(&s.handle);
            continue;
        }
        // A place survives a level change if the new level lists it too. Going from kRobA to
        // kRobB, a slot on part 3 stays there and changes its emitter, while one on part 6 draws
        // again.
        bool listed = false;
        for (int c = 0; c < L.count && L.points; ++c) listed = listed || L.points[c] == s.point;
        if (!listed) s.point = AttachPoint{};
        // A slot that found no free place has kind 0, so it gets past this test and tries again
        // next update.
        if (want == s.emitter && s.point.kind != 0) continue;
        s.emitter = want;
        emitter_stop(&s.handle);
        if (s.point.kind == 0) s.point = efc_damage_spot_pick(spot, L);
        LocatorTriple t;
        if (s.point.kind == 0 || !want || !efc_point_locator(owner_kind, owner, s.point, &t)) continue;
        if (!emitter_groups_ready()) continue;
        Vec3 at;
        float pos[3];
        // The level's scale is the emitter's uniform scale (it was once handed on as a
        // direction record, which read the emitter indexes after it as a vector).
        EmitterParams p;
        efc_damage_params(&p, group_word, L.scale);
        if (efc_point_position(owner_kind, owner, s.point, &at)) {
            pos[0] = at.x, pos[1] = at.y, pos[2] = at.z;
            // The parameters hold a pointer to pos, so the array has to live until the spawn
            // below.
            p.position = pos;
        }
        emitter_spawn(&s.handle, want, locator_create(t), p);
    }
    // Moves the running emitters with their points, including the slots skipped above.
    for (DamageSlot& s : spot->slot) {
        Vec3 at;
        if (s.handle && s.point.kind != 0 && efc_point_position(owner_kind, owner, s.point, &at)) {
            const float pos[3] = {at.x, at.y, at.z};
            emitter_set_origin(&s.handle, pos);
        }
    }
}

// Stops the emitters but leaves each slot's emitter and point as they were, so a caller that wants
// them to start again must clear the slots or pass through level 0.
void efc_damage_spot_stop(DamageSpot* spot) {
    if (!spot) return;
    for (DamageSlot& s : spot->slot) emitter_stop(&s.handle);
}

void efc_damage_spot_kill(DamageSpot* spot) {
    if (!spot) return;
    for (DamageSlot& s : spot->slot) emitter_kill(&s.handle);
}

// Plays a set once at each of its points and keeps no handles. Points that cannot be resolved are
// skipped, and the first emitter is used whatever the variant.
void efc_damage_burst(int owner_kind, int32_t owner, const EffectSet* set, int32_t group_word) {
    if (!set || !set->points || set->emitter[0] == 0) return;
    for (int c = 0; c < set->count; ++c) {
        const AttachPoint& pt = set->points[c];
        Mat4 m;
        if (pt.kind == 0 || !efc_point_matrix(owner_kind, owner, pt, &m)) continue;
        Vec3 at{m.m[3], m.m[7], m.m[11]};
        // Straight up is the default direction, and it stays when the ground probe finds nothing;
        // the burst then plays without a clip plane.
        float pos[3] = {at.x, at.y, at.z}, dir[3] = {0, 1, 0}, clip[4] = {0, 1, 0, 0};
        EmitterParams p;
        efc_damage_params(&p, group_word, set->scale);
        p.flags &= ~1u;  // not attached to a locator
        if (set->mode == 1) {
            uint32_t hit = 0;
            Vec3 hp = at;
            float plane[4] = {0, 1, 0, 0};
            const bool found = efc_ground_probe(at, at, true, false, &hit, &hp, plane) != 0 && hit != 0;
            if (found) {
                const uint32_t attr = efc_hit_attribute(hit, hp);
                const int material = efc_hit_material(hit, hp);
                const int group = efc_arms_mark_group(41, material, attr);
                // Without a mark group, or with this attribute bit, the mark alone is left out;
                // light, direction and clip plane still follow the ground.
                if (group && !(attr & 0x800)) {
                    EfcMarkRequest r;
                    efc_mark_request_init(&r);
                    r.group = group;
                    r.layers = 4;
                    r.position = hp;
                    r.normal = Vec3{plane[0], plane[1], plane[2]};
                    r.hit_id = hit;
                    r.attribute = attr;
                    r.arms = 41;
                    r.draw_layer = group_word & 3;
                    efc_mark_place(&r);
                }
                LightEfcRequest q{};
                q.flags = 0x4000u;
                q.def_id = 1066;
                q.weapon_kind = -1;
                q.intensity = 1.0f;
                // Half a unit off the surface along its normal.
                q.position[0] = hp.x + plane[0] * 0.5f;
                q.position[1] = hp.y + plane[1] * 0.5f;
                q.position[2] = hp.z + plane[2] * 0.5f;
                light_efc_start(q, nullptr, 0);
                dir[0] = plane[0], dir[1] = plane[1], dir[2] = plane[2];
                for (int k = 0; k < 4; ++k) clip[k] = plane[k];
                p.clip_plane = clip;
            }
        } else if (set->mode == 2) {
            dir[0] = m.m[2], dir[1] = m.m[6], dir[2] = m.m[10];
        }
        p.position = pos;
        p.direction = dir;
        // Locator 0, so the burst stays where it starts even if the owner moves.
        emitter_spawn(nullptr, set->emitter[0], 0, p);
    }
}

// Called on every update in state 0, so it must touch idle entries only; arming finished ones
// would repeat the splash.
void efc_damage_splash_arm(DamageSplash entries[8], const EffectSet* set) {
    if (!set) return;
    for (int i = 0; i < 8; ++i)
        if (entries[i].state == 0) entries[i].state = 1;
}

// Moves each entry through its states: 0 idle, 1 armed, 2 waiting with a known height, 3 done. An
// entry whose point cannot be resolved keeps its state and is tried again.
void efc_damage_splash_update(DamageSplash entries[8], const EffectSet* set, int owner_kind, int32_t owner,
                              int32_t group_word) {
    if (!set || owner_kind != 3 || !set->points) return;
    const int n = set->count < 8 ? set->count : 8;
    for (int i = 0; i < n; ++i) {
        DamageSplash& e = entries[i];
        Vec3 at;
        if ((e.state != 1 && e.state != 2) || !efc_point_position(owner_kind, owner, set->points[i], &at)) continue;
        if (e.state == 1) {
            FldColQuery q;
            fldcol_query_init(q);
            Vec3 hit;
            // Set before the query, so a miss or a surface without the attribute bit ends the
            // entry at once.
            e.state = 3;
            // Searches the line from the point to 9999 units below it.
            if (fldcol_segment_query(Vec3{at.x, at.y - 9999.0f, at.z}, q, hit, at)) {
                const uint32_t id = fldcol_query_hit_id(q);
                if (efc_hit_attribute(id, hit) & 0x20000) {
                    e.height = hit.y;
                    // The height is tested from the next update on, so arming and splashing take
                    // at least two updates.
                    e.state = 2;
                }
            }
        } else if (at.y < e.height + 1.0f) {
            // Reached once the point is less than one unit above the surface: with height 10, at y
            // below 11. The height also goes into the clip plane.
            float pos[3] = {at.x, at.y, at.z}, clip[4] = {0, 1, 0, e.height};
            EmitterParams p;
            efc_damage_params(&p, group_word, set->scale);
            p.flags &= ~1u;
            p.position = pos;
            p.clip_plane = clip;
            emitter_spawn(nullptr, set->emitter[0], 0, p);
            e.state = 3;
        }
    }
}
