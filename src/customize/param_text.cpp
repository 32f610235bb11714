// Parameter texts of the weapon sheets (see param_text.h).
#include "customize/param_text.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "arms/armstable.h"
#include "base/bytes.h"

namespace {

// Weight of the record fields at 116 and 120 in the burst accuracy formula (kind 8), the only
// formula that reads it. It is shared by the whole module, so param_text_set_shared_factor changes
// rows filled afterwards, while rows already filled keep their old grade.
float g_shared_factor = 0.2f;

// A view of an arms record's bytes; ids outside 0..1010 read record 0.
struct Rec {
    // Borrowed pointer into the arms record; Rec neither copies nor frees the bytes.
    const uint8_t* p;
    // alt is handed on to get_arms_record. Fire mode, power and blast radius set it for the ids in
    // alt_driven, and the charged power row (kind 54) sets it for every id.
    explicit Rec(int id, bool alt = false) : p(get_arms_record(id >= 0 && id <= 1010 ? id : 0, alt).raw) {}
    int32_t i32(size_t o) const { return int32_t(bytes::get_u32le(p + o)); }
    uint32_t u32(size_t o) const { return bytes::get_u32le(p + o); }
    float f(size_t o) const { return bytes::get_f32le(p + o); }
    // k-th float of the block that starts at byte 228, so q(1) is at 232 and q(7), the highest
    // index used here, at 256. What a slot holds depends on the record's type, which is why many
    // rows test the type before they pick one.
    float q(int k) const { return f(228 + 4 * size_t(k)); }
    int rounds() const { return i32(0); }
    // Magazines beyond the loaded one, hence the spare() + 1 in the totals; -1 stands for an
    // endless supply.
    int spare() const { return i32(4); }
    uint32_t fire() const { return u32(28); }
    int type() const { return i32(264); }
    // Sums the four 16-bit values at bytes 44, 46, 48 and 50. The sum is at most 262140, so it
    // fits an int and converts to float exactly.
    int power() const {
        int s = 0;
        for (int i = 0; i < 4; ++i) s += bytes::get_u16le(p + 44 + 2 * size_t(i));
        return s;
    }
};

// Same range rule as Rec. The id has to be folded here as well, because the id lists and level
// tables are searched with it: id 2000 must look up row 0 there, not 2000, to agree with the
// record that is read.
int clamp_id(int id) { return id >= 0 && id <= 1010 ? id : 0; }
// Ids whose fire mode, power and blast radius come from the alternate record; their other rows,
// except charged power, still use the normal one.
bool alt_driven(int id) { return id == 677 || id == 678 || id == 679 || id == 985; }
// Linear search over a short list; callers pass arms ids, and kind 15 passes a record type.
bool in(int id, std::initializer_list<int> ids) {
    for (int x : ids)
        if (x == id) return true;
    return false;
}

// Three runs share this array, each reached through the text_base given to graded(): letters E－ to
// S＋ at 1..18, five sizes from largest to smallest at 20..24, three sizes from small to large at
// 26..28. Inserting or removing an entry shifts the later runs and breaks those bases.
const char* const kGrades[29] = {"",    "E－", "E　", "E＋", "D－", "D　", "D＋", "C－", "C　", "C＋",
                                 "B－", "B　", "B＋", "A－", "A　", "A＋", "S－", "S　", "S＋", "",
                                 "特大", "大",  "中",  "小",  "極小", "",    "小",  "中",  "大"};

// Threshold tables for param_grade. Seventeen thresholds give grades 1..18, one for each letter.
// kBurst, kSpread and kSense fall and must be graded with desc set; the others rise.
constexpr float kBurst[] = {11.0f, 10.0f, 9.2f, 8.4f, 7.7f, 7.0f, 6.35f, 5.7f, 5.05f, 4.45f, 3.85f, 3.3f, 2.75f, 2.2f, 1.65f, 1.1f, 0.55f};
// Four falling thresholds give five sizes: 50 or more is 特大, below 20 is 極小.
constexpr float kSpread[] = {50, 40, 30, 20};
constexpr float kHover[] = {0.5f, 2.0f, 3.5f, 5.0f, 6.0f, 6.5f, 7.0f, 7.5f, 8.0f, 8.5f, 9.0f, 10.0f, 11.0f, 12.0f, 14.0f, 16.0f, 20.0f};
constexpr float kRepair[] = {0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.6f, 1.8f, 2.0f, 2.2f, 2.5f};
// Two rising thresholds give three sizes: below 2.5 is 小, below 3.0 is 中, the rest 大.
constexpr float kCharge[] = {2.5f, 3.0f};
constexpr float kHoming[] = {0.05f, 0.1f, 0.15f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 1.0f, 1.2f, 1.5f, 1.8f, 2.1f, 2.5f, 3.0f};
constexpr float kGlide[] = {0.1f, 0.15f, 0.175f, 0.2f, 0.225f, 0.25f, 0.275f, 0.3f, 0.35f, 0.4f, 0.45f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f};
constexpr float kOutput[] = {1.05f, 1.1f, 1.15f, 1.2f, 1.25f, 1.29f, 1.33f, 1.37f, 1.4f, 1.43f, 1.47f, 1.51f, 1.55f, 1.6f, 1.65f, 1.7f, 1.9f};
// Fourteen entries, some repeated. A repeated threshold can never be the first hit, so its grade
// is skipped: 0.15 stands at positions 0 and 1, and a value goes from grade 1 straight to grade 3.
// The top grade here is 15, A＋.
constexpr float kClimb[] = {0.15f, 0.15f, 0.2f, 0.2f, 0.25f, 0.3f, 0.3f, 0.35f, 0.4f, 0.4f, 0.45f, 0.5f, 0.5f, 0.55f};
constexpr float kExpand[] = {55, 60, 65, 70, 75, 80, 85, 90, 95, 100, 105, 115, 125, 135, 145, 160, 175};
constexpr float kDurable[] = {5000, 7500, 9500, 11000, 12000, 13000, 15000, 17500, 20000, 25000, 35000, 45000, 60000, 80000, 110000, 160000, 250000};
constexpr float kBoost[] = {1.4f, 1.7f};
constexpr float kSense[] = {160, 145, 130, 115, 100, 90, 80, 70, 60, 50, 40, 35, 30, 25, 20, 15, 10};
constexpr float kRecharge[] = {0.7f, 0.8f, 0.9f, 1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f, 1.8f, 2.0f, 2.3f, 2.6f, 3.0f, 3.4f, 4.0f};

// One arms id with its level. The text is shown by the normal attack, shield and bore rows;
// level_row ignores it, so the tables used there leave it empty.
struct Level {
    int id, level;
    const char* text;
};
constexpr Level kStealth[] = {{93, 2, ""}, {94, 3, ""}, {210, 1, ""}, {710, 3, ""}, {457, 1, ""}, {724, 1, ""}};
// The ids marked 全方位 are listed again in kind 23, which adds 3 to their value; a new all-round
// entry has to go into both places.
constexpr Level kShield[] = {{95, 1, ""},        {96, 2, ""},        {209, 2, ""},       {624, 2, ""},
                             {140, 2, "前方"},   {456, 3, "前方"},   {141, 1, "全方位"}, {219, 2, "全方位"},
                             {618, 1, "全方位"}, {641, 3, "全方位"}, {720, 1, "全方位"}, {793, 3, "全方位"},
                             {832, 1, "全方位"}};
constexpr Level kAttackRange[] = {{161, 2, ""}, {162, 1, ""}, {163, 3, ""}, {728, 3, ""}, {533, 2, ""},
                                  {534, 1, ""}, {535, 3, ""}, {754, 2, ""}, {719, 2, ""}, {833, 3, ""}};
constexpr Level kSlowdown[] = {{78, 2, ""},  {79, 1, ""},  {80, 3, ""},  {315, 1, ""}, {316, 1, ""},
                               {317, 2, ""}, {530, 2, ""}, {531, 1, ""}, {532, 3, ""}, {875, 3, ""},
                               {623, 2, ""}, {632, 3, ""}, {841, 1, ""}};
constexpr Level kAimAssist[] = {{334, 2, ""}, {335, 1, ""}, {336, 3, ""}};
// Here the text replaces the usual "Lv" form, and the level only feeds the row's value.
constexpr Level kBore[] = {{747, 2, "中"}, {748, 1, "小"}, {749, 3, "大"}, {874, 2, "中"}, {861, 3, "大"}, {799, 3, "大"}};
constexpr Level kArmourDown[] = {{902, 2, ""}, {903, 1, ""}, {904, 3, ""}};
constexpr Level kSuppression[] = {{957, 2, ""}, {958, 1, ""}, {959, 3, ""}};
constexpr Level kSpecial[] = {
    {66, 1, ""},  {67, 2, ""},  {68, 3, ""},  {419, 4, ""}, {921, 1, ""}, {69, 1, ""},  {70, 2, ""},  {71, 3, ""},
    {120, 1, ""}, {121, 2, ""}, {122, 3, ""}, {154, 1, ""}, {155, 2, ""}, {156, 3, ""}, {145, 1, ""}, {146, 2, ""},
    {147, 3, ""}, {137, 1, ""}, {138, 2, ""}, {139, 3, ""}, {300, 1, ""}, {301, 2, ""}, {302, 3, ""}, {392, 1, ""},
    {393, 2, ""}, {394, 3, ""}, {706, 4, ""}, {916, 4, ""}, {524, 1, ""}, {525, 2, ""}, {526, 3, ""}, {655, 1, ""},
    {656, 2, ""}, {657, 3, ""}, {741, 2, ""}, {742, 1, ""}, {743, 3, ""}, {429, 3, ""}, {732, 3, ""}, {510, 3, ""},
    {267, 2, ""}, {340, 2, ""}, {342, 2, ""}, {448, 4, ""}, {558, 1, ""}, {611, 3, ""}, {612, 3, ""}, {630, 3, ""},
    {637, 4, ""}, {821, 3, ""}, {855, 3, ""}, {822, 1, ""}, {715, 3, ""}, {796, 4, ""}, {859, 3, ""}, {868, 1, ""},
    {869, 3, ""}, {870, 2, ""}, {970, 3, ""}, {947, 1, ""}, {948, 2, ""}, {949, 3, ""}, {979, 1, ""}, {972, 3, ""}};
// Separate from kSpecial because the two levels of one weapon can differ: id 68 is level 2 here
// and level 3 there. Ids such as 530 appear only here.
constexpr Level kNormal[] = {
    {66, 1, "斬撃"},  {67, 2, "斬撃"},  {68, 2, "斬撃"},  {419, 3, "斬撃"}, {921, 1, "斬撃"}, {120, 1, "斬撃"},
    {121, 1, "斬撃"}, {122, 2, "斬撃"}, {154, 1, "斬撃"}, {155, 1, "斬撃"}, {156, 1, "斬撃"}, {300, 1, "斬撃"},
    {301, 2, "斬撃"}, {302, 2, "斬撃"}, {524, 1, "斬撃"}, {525, 2, "斬撃"}, {526, 3, "斬撃"}, {530, 1, "斬撃"},
    {531, 2, "斬撃"}, {532, 3, "斬撃"}, {655, 1, "斬撃"}, {656, 2, "斬撃"}, {657, 2, "斬撃"}, {429, 2, "斬撃"},
    {267, 2, "斬撃"}, {340, 1, "斬撃"}, {342, 1, "斬撃"}, {448, 3, "斬撃"}, {611, 2, "斬撃"}, {612, 2, "斬撃"},
    {630, 2, "斬撃"}, {821, 2, "斬撃"}, {855, 2, "斬撃"}, {715, 3, "斬撃"}, {796, 3, "斬撃"}, {859, 2, "斬撃"},
    {868, 1, "斬撃"}, {875, 3, "斬撃"}, {970, 2, "斬撃"}, {947, 1, "斬撃"}, {948, 1, "斬撃"}, {949, 2, "斬撃"},
    {979, 1, "斬撃"}, {69, 1, "刺突"},  {70, 1, "刺突"},  {71, 2, "刺突"},  {741, 1, "刺突"}, {742, 1, "刺突"},
    {743, 2, "刺突"}, {732, 2, "刺突"}, {510, 2, "刺突"}, {558, 1, "刺突"}, {822, 1, "刺突"}, {870, 1, "刺突"},
    {972, 2, "刺突"}, {145, 1, "打撃"}, {146, 1, "打撃"}, {147, 1, "打撃"}, {137, 1, "連撃"}, {138, 2, "連撃"},
    {139, 3, "連撃"}, {392, 1, "連撃"}, {393, 2, "連撃"}, {394, 2, "連撃"}, {706, 3, "連撃"}, {916, 3, "連撃"},
    {637, 3, "連撃"}, {869, 3, "連撃"}};

// N is deduced from the array, so rows can be added to a table without touching a count.
template <size_t N>
const Level* find_level(const Level (&list)[N], int id) {
    // The tables are not sorted by id, so the search runs from the front and the first match wins.
    for (const Level& l : list)
        if (l.id == id) return &l;
    // Null means the id is not listed. Callers then fall back to level 1, except the suppression
    // row, which leaves the caller's text and value alone.
    return nullptr;
}

// Keyed by the record's type, not by arms id; the exceptions for single ids are handled in kind 2
// before this list is searched.
struct Effect {
    int type;
    const char* text;
};
// In the order the list is searched.
constexpr Effect kEffects[] = {
    {9, "投てき"},         {14, "投てき"},       {16, "投てき"},      {17, "投てき"},       {18, "近接戦闘"},
    {19, "近接戦闘"},      {20, "視界妨害"},     {21, "自動攻撃"},    {22, "移動妨害"},     {25, "索敵"},
    {23, "索敵"},          {24, "弾薬補給"},     {26, "高速機動"},    {28, "遠距離砲撃"},   {29, "隠密行動"},
    {30, "防弾"},          {31, "修理/再始動"},  {32, "修理/再始動"}, {48, "投てき"},       {49, "投てき"},
    {50, "投てき"},        {40, "近接戦闘"},     {42, "近接戦闘"},    {44, "行動妨害"},     {41, "遠距離砲撃"},
    {39, "防弾"},          {51, "修理/再始動"},  {38, "近接戦闘"},    {53, "投てき"},       {55, "索敵"},
    {65, "投てき"},        {60, "近接戦闘"},     {62, "衝撃波"},      {59, "自動攻撃"},     {66, "狙撃補助"},
    {61, "投てき"},        {57, "修理/再始動"},  {72, "投てき"},      {69, "近接戦闘"},     {73, "遠隔操作"},
    {67, "索敵"},          {74, "修理/再始動"},  {27, "自動攻撃"},    {76, "修理/再始動"},  {77, "近接戦闘"},
    {79, "近接戦闘"},      {80, "照射"},         {81, "行動妨害"},    {82, "投てき"},       {83, "援護爆撃"},
    {36, "連続射撃"},      {89, "修理/吸収"},    {46, "充填射撃"},    {47, "ロック誘導"},   {90, "索敵"},
    {94, "近接戦闘"},      {96, "投てき"},       {97, "感知/索敵"},   {7, "衝撃散弾"},      {99, "近接戦闘"},
    {100, "投てき"},       {101, "広域放熱"},    {10, "連続爆発"},    {102, "装甲低下"},    {103, "索敵"},
    {104, "近接戦闘"},     {105, "拠点制圧"}};

// Goes through "%s" so that a percent sign in src stays plain text; the result is cut to n bytes
// and terminated.
void put(char* dst, size_t n, const char* src) { std::snprintf(dst, n, "%s", src); }

// The attribute lets the compiler check the arguments against the format: parameter 2 is the
// format and the values start at 3.
void fmt(ParamTextRow* r, const char* f, ...) __attribute__((format(printf, 2, 3)));
void fmt(ParamTextRow* r, const char* f, ...) {
    va_list ap;
    va_start(ap, f);
    std::vsnprintf(r->text, sizeof(r->text), f, ap);
    va_end(ap);
}

// "%.1f" of x with the given prefix and suffix; "%.0f" when the digit after the point is 0.
void fmt_tenths(ParamTextRow* r, const char* prefix, float x, const char* suffix) {
    char num[64];
    std::snprintf(num, sizeof(num), "%.1f", double(x));
    const char* dot = std::strchr(num, '.');
    // The choice is made on the rounded digits, not on x: 2.96 first prints as "3.0" and so
    // becomes "3", while 2.5 stays "2.5". Text without a point, such as an infinity, is left as it
    // is.
    if (dot && dot[1] == '0') std::snprintf(num, sizeof(num), "%.0f", double(x));
    fmt(r, "%s%s%s", prefix, num, suffix);
}

void graded(ParamTextRow* r, float x, const float* t, int n, bool desc, int text_base) {
    const int g = param_grade(x, t, n, desc);
    r->value = float(g);
    put(r->text, sizeof(r->text), param_grade_text(text_base + g - 1));
}

template <size_t N>
void level_row(ParamTextRow* r, const Level (&list)[N], int id) {
    const Level* l = find_level(list, id);
    r->value = l ? float(l->level) : 1.0f;
    fmt(r, "Lv%.0f", double(r->value));
}

// The tests run from weakest to strongest and each hit overwrites the one before, so their order
// is the priority. Flags 0x40006 set twin, 3点双射 and then 連双射, and the last one stays.
void fire_mode(ParamTextRow* r, uint32_t f) {
    const bool twin = f & 0x40000;
    const char* t = twin ? "双射" : "単射";
    if (f & 0x1) t = twin ? "双射" : "単射";
    if (f & 0x2) t = twin ? "3点双射" : "3点射";
    if (f & (0x4 | 0x8 | 0x4000)) t = twin ? "連双射" : "連射";
    if (f & 0x80000000u) t = twin ? "一斉双射" : "一斉発射";
    // Replaces the twin wording as well; there is no twin form of this text.
    if (f & 0x10000000) t = "ロック誘導";
    put(r->text, sizeof(r->text), t);
}

// Writes the power text and a comparable total. The record type decides first and most type
// branches return, so the flag tests at the end apply only to types without a formula of their
// own.
void power(ParamTextRow* r, int id) {
    const Rec rec(id, alt_driven(id));
    const float P = float(rec.power());
    const int type = rec.type();
    const bool bit27 = rec.fire() & 0x8000000;
    put(r->label, sizeof(r->label), "威力");
    // Power times a count: 100 with q(0) = 12 shows "100×12" and has the value 1200. With bit 27
    // set, q(1) scales the power and the count moves to q(3).
    if (type == 7 || type == 8 || type == 61 || type == 78) {
        if (!bit27) {
            fmt(r, "%.0f×%.0f", double(P), double(rec.q(0)));
            r->value = P * rec.q(0);
        } else {
            // These ids show the scaled power without the 最大 prefix; the value is worked out the
            // same way.
            const bool plain = in(id, {479, 480, 481, 482, 727, 885, 1001});
            fmt(r, plain ? "%.0f×%.0f" : "最大%.0f×%.0f", double(P * rec.q(1)), double(rec.q(3)));
            r->value = P * rec.q(3) * rec.q(1);
        }
        return;
    }
    if (type == 10) {
        if (in(id, {344, 345, 346, 347, 925})) {
            // The displayed power is taken from a partner record: 344..347 map to 423..426, and
            // 925 shares 426 with 347. Kind 7 uses the same mapping for the radius.
            const int other = id == 925 ? 426 : 423 + (id - 344);
            fmt(r, "%.0f×%.0f", double(Rec(other).power()), double(rec.q(4)));
            r->value = P * rec.q(4);
        } else {
            fmt(r, "%d", rec.power());
            r->value = P;
        }
        return;
    }
    if (type == 21) {
        if (id == 258) {
            fmt(r, "%.0f×%.0f", double(P), double(rec.q(0)));
            r->value = P * rec.q(0);
        } else {
            fmt(r, "%d", rec.power());
            r->value = P;
        }
        return;
    }
    switch (type) {
    case 48: fmt(r, "%.0f×%.0f", double(P), double(rec.q(3))); r->value = P * rec.q(3); return;
    case 54: fmt(r, "%.0f×%.0f×2", double(P), double(rec.q(0))); r->value = 2 * P * rec.q(0); return;
    case 59: fmt(r, "%.0f×%.0f", double(P), double(rec.rounds())); r->value = P * float(rec.rounds()); return;
    // Adds the product to the base power: q(0) = 20, q(1) = 10 and power 500 give 700.
    case 63: r->value = rec.q(0) * rec.q(1) + P; fmt(r, "%.0f", double(r->value)); return;
    default: break;
    }
    // Tested before the twin flag, so a record with both bits set follows this branch and its q(1)
    // scaling.
    if (bit27) {
        if (in(id, {407, 408, 409, 598})) {
            fmt(r, "最大%.0f×%.0f", double(P * rec.q(1)), double(rec.q(3)));
            r->value = P * rec.q(3) * rec.q(1);
        } else if (in(id, {906, 907, 908, 909, 987})) {
            // Replaces the label written at the top of the function.
            put(r->label, sizeof(r->label), "通常威力");
            fmt(r, "%.0f×2", double(P));
            r->value = 2 * P;
        } else {
            r->value = P * rec.q(1);
            // The 最大 prefix appears only when q(1) really changes the power; a multiplier of 1,
            // within the tolerance, shows the plain number.
            fmt(r, std::fabs(rec.q(1) - 1.0f) >= 0.00001f ? "最大%.0f" : "%.0f", double(r->value));
        }
    } else if (rec.fire() & 0x40000) {
        fmt(r, "%d×2", rec.power());
        r->value = 2 * P;
    } else {
        fmt(r, "%d", rec.power());
        r->value = P;
    }
}

void magazine(ParamTextRow* r, const Rec& rec) {
    put(r->label, sizeof(r->label), "装弾数");
    // An endless supply has no total, so the value is that of a single magazine.
    if (rec.spare() == -1) {
        fmt(r, "%d発×∞", rec.rounds());
        r->value = float(rec.rounds());
    } else {
        // The loaded magazine counts too: 30 rounds with 4 spare show "30発×5" and have the value
        // 150.
        fmt(r, "%d発×%d", rec.rounds(), rec.spare() + 1);
        r->value = float(rec.rounds()) * float(rec.spare() + 1);
    }
}

}  // namespace

float param_text_shared_factor() { return g_shared_factor; }
void param_text_set_shared_factor(float k) { g_shared_factor = k; }

// Total ammunition times factor, cut to a whole round and held within the int range. Unlike the
// row functions, an id out of range returns 0 instead of falling back to record 0. A spare count
// of -1 also gives 0, so param_text_magazine_left handles endless ammunition before it calls this.
int cstm_arms_ammo_scaled(int id, float factor) {
    if (id < 0 || id > 1010) return 0;
    const Rec rec(id);
    const double scaled = double(factor) * 1000.0;
    // Written as a negated range test so that NaN is rejected too; it also keeps llround within
    // the range of its result.
    if (!(scaled > -1e12 && scaled < 1e12)) return 0;
    const int64_t f = int64_t(std::llround(scaled));
    // The factor is in thousandths: 5 magazines of 30 at 1.25 give 150 * 1250 / 1000 = 187, with
    // the half round dropped. The 128-bit product is needed because two 32-bit counts and a factor
    // of up to 15 digits can exceed 64 bits.
    const __int128 t = __int128(int64_t(rec.spare()) + 1) * rec.rounds() * f / 1000;
    return t > INT32_MAX ? INT32_MAX : t < INT32_MIN ? INT32_MIN : int(t);
}

// An index outside the array gives an empty string, never null, so callers can copy the result
// directly.
const char* param_grade_text(int index) { return index >= 0 && index < 29 ? kGrades[index] : ""; }

// Returns a grade from 1 to n + 1; t must be sorted in the direction that descending names.
// Rising, kHover with 4.2 stops at 5.0, the fourth entry, for grade 4. Falling, kSpread with 35
// stops at 30, the third, for grade 3. If nothing matches, as with NaN, the result is n + 1.
int param_grade(float x, const float* t, int n, bool descending) {
    // Rounding to hundredths keeps small float errors from moving a value across a threshold.
    const float r = float(std::round(double(x) * 100.0) / 100.0);
    for (int i = 0; i < n; ++i) {
        // The tolerance makes a value equal to a threshold count as having reached it: rising, it
        // passes on to the next grade; falling, it is a hit.
        const bool hit = descending ? (t[i] - 0.00001f <= r) : (r < t[i] - 0.00001f);
        if (hit) return i + 1;
    }
    return n + 1;
}

// Fills one row for one kind of parameter; the named param_text_ functions and their table all end
// up here. A null row or a kind out of range returns false with nothing written. The caller owns
// the row, and fields a kind does not set keep what they held.
bool param_text_fill(ParamTextRow* r, int kind, int arms_id) {
    if (!r || kind < 0 || kind >= PARAM_TEXT_KINDS) return false;
    const int id = clamp_id(arms_id);
    const Rec rec(id);
    const int type = rec.type();
    // These three kinds may leave the text or the value unset, so whatever the caller put there
    // has to survive.
    if (kind != 44 && kind != 52 && kind != 57) {
        r->text[0] = 0;
        r->value = 0;
    }
    // Only kinds 25, 26, 27 and 58 set this to 1 afterwards; the reset keeps a reused row from
    // carrying the flag over.
    r->compare = 0;
    auto label = [&](const char* l) { put(r->label, sizeof(r->label), l); };
    // Length of the full threshold tables. kSpread, kClimb, kCharge and kBoost are shorter and
    // pass their own lengths; kN with one of them would read past its end.
    constexpr int kN = 17;
    switch (kind) {
    case 0:
        // The only kind that writes the row's kind, column and mark; the others leave those three
        // alone.
        r->label[0] = r->text[0] = 0;
        r->kind = r->column = 0;
        r->value = 0;
        r->mark = 2;
        break;
    case 1:
        label("射撃方式");
        // A second view is needed because rec always reads the normal record, while the alt_driven
        // ids take their flags from the alternate one.
        fire_mode(r, Rec(id, alt_driven(id)).fire());
        break;
    case 2: {
        // Without a match below, label and text both stay empty.
        r->label[0] = 0;
        const char* text = nullptr;
        // These exceptions have to come before the list search: types 27, 59 and 99 also stand in
        // kEffects with other texts and would match there.
        if ((type == 27 && in(id, {772, 773, 774, 939})) || (type == 59 && in(id, {941, 942, 943, 998})))
            text = "修理/再始動";
        else if (type == 99 && rec.i32(36) == 1)
            text = "銃部射撃";
        else
            for (const Effect& e : kEffects)
                if (e.type == type) {
                    text = e.text;
                    break;
                }
        if (text) {
            // The label follows from the text: throwing is shown as a way of firing, the rest as
            // an effect.
            label(std::strcmp(text, "投てき") == 0 ? "射撃方式" : "効果");
            put(r->text, sizeof(r->text), text);
        }
        break;
    }
    case 3: power(r, id); break;
    case 4: magazine(r, rec); break;
    case 5:
        label("所持数");
        r->value = float(rec.rounds() * (rec.spare() + 1));
        fmt(r, "%d", rec.rounds() * (rec.spare() + 1));
        break;
    case 6:
        label("連射速度");
        fmt(r, "毎分%d発", rec.i32(8));
        r->value = float(rec.i32(8));
        break;
    case 7: {
        label("爆発半径");
        // -1 marks the ids that read the radius from their own alternate record; the partner ids
        // below do not overlap with them.
        int src = alt_driven(id) ? -1 : id;
        if (in(id, {344, 345, 346, 347})) src = 423 + (id - 344);
        if (id == 925) src = 426;
        const float radius = src < 0 ? Rec(id, true).f(60) : Rec(src).f(60);
        r->value = radius;
        fmt(r, type == 13 && alt_driven(id) ? "最大半径%.0fm" : "半径%.0fm", double(radius));
        break;
    }
    case 8: {
        label("連射精度");
        // 0.016666668 is 1/60 and turns rounds per minute into rounds per second, so 600 becomes
        // 10.
        const float f = float(rec.i32(8)) * 0.016666668f, K = g_shared_factor;
        float x = rec.f(108) * f * 0.1f + rec.f(104) * 0.3f;
        // Skipped when the divisor is practically zero, which would otherwise swamp the sum.
        if (std::fabs(rec.f(112)) >= 0.00001f) x = x - (100.0f / rec.f(112)) * 0.1f;
        x = rec.f(116) * f * K + x + rec.f(120) * f * K - rec.f(216) * 0.1f;
        graded(r, x, kBurst, kN, true, 1);
        break;
    }
    case 9:
        label("精密照準");
        // These ids have two zoom steps; both are shown and the second one is the value.
        if (in(id, {126, 127, 128, 208, 421, 513, 988})) {
            fmt(r, "%.1f／%.1f倍", double(rec.f(52)), double(rec.f(56)));
            r->value = rec.f(56);
        } else {
            fmt(r, "%.1f倍", double(rec.f(52)));
            r->value = rec.f(52);
        }
        break;
    case 10: {
        label("拡散率");
        float x = 0;
        // Each type keeps its spread in another slot or scale, and the factors bring them to the
        // scale of kSpread. Other types stay at 0, which grades as the smallest size.
        if (type == 7 || type == 8) x = (rec.fire() & 0x8000000) ? rec.q(4) : rec.q(1);
        else if (type == 54) x = rec.q(1) * 10;
        else if (type == 61) x = rec.q(1) * 0.5f;
        graded(r, x, kSpread, 4, true, 20);
        break;
    }
    case 11:
        label("効果範囲");
        r->value = type == 22 ? rec.q(3) : type == 32 ? rec.q(2) : type == 74 ? rec.q(1) : 0.0f;
        fmt(r, "半径%.0fm", double(r->value));
        break;
    case 12: {
        label("誘導性能");
        const float div = rec.f(124) * rec.q(1);
        // A divisor near zero or negative counts as 0, the lowest grade. Otherwise q(0) = 3 over a
        // divisor of 600 gives 0.5, which is grade 8 in kHoming.
        graded(r, div < 0.00001f ? 0.0f : rec.q(0) * 100.0f / div, kHoming, kN, false, 1);
        break;
    }
    case 13: {
        label("通常攻撃");
        const Level* l = find_level(kNormal, id);
        r->value = l ? float(l->level) : 1.0f;
        fmt(r, "%sLv%.0f", l ? l->text : "斬撃", double(r->value));
        break;
    }
    case 14: label("特殊攻撃"); level_row(r, kSpecial, id); break;
    case 15:
        label("効果持続");
        r->value = in(type, {20, 63, 65, 81, 82, 102}) ? rec.q(1) : type == 100 ? rec.q(0) : 0.0f;
        fmt(r, "%.1f秒", double(r->value));
        break;
    case 16:
        label("索敵範囲");
        r->value = rec.q(2);
        fmt(r, type == 55 ? "最大半径%.0fm" : "半径%.0fm", double(r->value));
        break;
    case 17:
        label("滞空時間");
        // A quotient guarded against a zero divisor: 60 over 10 gives 6, which has reached 6.0 and
        // stops at 6.5, grade 6.
        graded(r, std::fabs(rec.q(3)) < 0.00001f ? 0.0f : rec.f(100) / rec.q(3), kHover, kN, false, 1);
        break;
    case 18:
        label("連続使用");
        r->value = rec.f(188);
        fmt_tenths(r, "最大", r->value, "秒");
        break;
    case 19: {
        label("発射弾数");
        // Adding 0.99 before the cut rounds up in practice: 3.2 becomes 4, while an exact 3 stays
        // 3.
        const float v = rec.f(188) + 0.99f;
        // Converting a non-finite or oversized float to int is undefined in C++, so such values
        // count as 0.
        const int n = std::isfinite(v) && std::fabs(v) < 1e9f ? int(v) : 0;
        r->value = float(n);
        fmt(r, "%d", n);
        break;
    }
    case 20:
        label("射程距離");
        r->value = type == 28 ? rec.q(0) : type == 67 ? rec.q(1) : 0.0f;
        fmt(r, "%.0fm", double(r->value));
        break;
    case 21: label("ステルス"); level_row(r, kStealth, id); break;
    case 22:
        label("有効距離");
        r->value = rec.f(100);
        fmt(r, "%.0fm", double(r->value));
        break;
    case 23: {
        label("防弾範囲");
        const Level* l = find_level(kShield, id);
        const float lv = l ? float(l->level) : 1.0f;
        fmt(r, "%sLv%.0f", l ? l->text : "", double(lv));
        // The 3 added for all-round shields ranks even a level 1 of them, at 4, above a frontal
        // level 3. The text still shows the plain level.
        r->value = lv + (in(id, {141, 219, 618, 641, 720, 793, 832}) ? 3.0f : 0.0f);
        break;
    }
    case 24: {
        label("修理速度");
        float x = 0;
        // Amount per shot times shots per minute, over 60, gives a rate per second: 300 shots of
        // 0.2 make 1.0.
        if ((type == 27 && in(id, {772, 773, 774, 939})) || type == 57) x = float(rec.i32(8)) * rec.q(0) / 60.0f;
        else if (type == 31 || type == 74) x = rec.q(0);
        else if (type == 32) x = rec.q(3);
        graded(r, x, kRepair, kN, false, 1);
        break;
    }
    case 25:
        label("チャージ");
        r->value = rec.f(196);
        fmt(r, "%.0f秒", double(r->value));
        r->compare = 1;
        break;
    case 26:
        label("充填時間");
        // The text shows twice q(0) while the value keeps q(0) itself: 1.5 is shown as "3秒".
        fmt_tenths(r, "", rec.q(0) * 2, "秒");
        r->value = rec.q(0);
        r->compare = 1;
        break;
    case 27: {
        label("充填効果");
        // Listed ids use fixed strengths instead of the record's q(1): 2.0 grades as 小 and 2.5 as
        // 中.
        const float x = in(id, {300, 301}) ? 2.0f : in(id, {302, 612}) ? 2.5f : rec.q(1);
        graded(r, x, kCharge, 2, false, 26);
        r->compare = 1;
        break;
    }
    case 28: label("滑走速度"); graded(r, rec.q(3), kGlide, kN, false, 1); break;
    case 29: label("攻撃範囲"); level_row(r, kAttackRange, id); break;
    case 30:
        label("効果持続");
        r->value = rec.q(3) * rec.q(1);
        fmt_tenths(r, "最大", r->value, "秒");
        break;
    case 31: label("出力"); graded(r, rec.q(1), kOutput, kN, false, 1); break;
    case 32: label("上昇性能"); graded(r, rec.q(3) * 10 - rec.q(2), kClimb, 14, false, 1); break;
    case 33: label("移動低下"); level_row(r, kSlowdown, id); break;
    case 34: {
        label("修理量");
        float a = rec.q(0), b = rec.q(3);
        if (in(id, {941, 942, 943, 998})) {
            // For these ids the count stands in a partner record: 941..943 read 944..946, and 998
            // reads 999.
            a = Rec(id == 998 ? 999 : id + 3).q(0);
            b = rec.q(1);
        }
        fmt(r, "%.0f×%.0f", double(b * 1000), double(a));
        r->value = a * b * 1000;
        break;
    }
    case 35: {
        label("爆発回数");
        const float ratio = std::fabs(rec.q(1)) < 0.00001f ? 0.0f : rec.q(2) / rec.q(1);
        // One blast plus the further ones: q(2) = 2, q(1) = 0.5 and q(0) = 1 give 4 + 1 = 5. A
        // zero q(1) leaves a single blast.
        r->value = std::round(ratio * rec.q(0) + 1);
        fmt(r, "%.0f回", double(r->value));
        break;
    }
    case 36:
        label("索敵角度");
        r->value = in(id, {960, 961, 962}) ? rec.q(1) : rec.q(0);
        fmt(r, "%.0f度", double(r->value));
        break;
    case 37: label("拡大速度"); graded(r, rec.q(3), kExpand, kN, false, 1); break;
    case 38: label("耐久力"); graded(r, type == 30 || type == 39 ? rec.q(0) : 0.0f, kDurable, kN, false, 1); break;
    case 39: label("照準補正"); level_row(r, kAimAssist, id); break;
    case 40: {
        label("威力");
        const float P = float(rec.power());
        // The comma joins both assignments into one statement, which keeps the else-if chain
        // intact without braces.
        if (type == 65) r->value = rec.q(3), fmt(r, "毎秒%.0f", double(r->value));
        else if (type == 79) r->value = rec.q(2), fmt(r, "毎秒%.0f", double(r->value));
        else if (type == 80) {
            const double q4 = double(rec.q(4));
            // lround has no defined result for values it cannot represent; NaN fails both
            // comparisons and also ends up as 0.
            const long n = q4 > -1e9 && q4 < 1e9 ? std::lround(q4) : 0;
            fmt(r, "毎秒%.0f×%ld", double(rec.q(1)), n);
            r->value = rec.q(1) * rec.q(4);
        } else if (rec.fire() & 0x8000000) {
            r->value = P * rec.q(1);
            fmt(r, "毎秒最大%.0f", double(r->value));
        } else {
            r->value = P;
            fmt(r, "毎秒%d", rec.power());
        }
        break;
    }
    case 41: label("停滞時間"); r->value = rec.q(0); fmt(r, "%.0f秒", double(r->value)); break;
    case 42: label("滞空時間"); r->value = rec.q(5); fmt(r, "最大%.0f秒", double(r->value)); break;
    case 43:
        label("修理容量");
        fmt(r, "%.0f", double(rec.q(0)));
        r->value = rec.q(0) * rec.q(0);
        break;
    // Sets the label only; text and value are the caller's own.
    case 44: label("使用条件"); break;
    case 45: label("リチャージ"); graded(r, rec.q(6), kRecharge, kN, false, 1); break;
    case 46: label("使用時間"); r->value = rec.q(7); fmt(r, "%.0f秒", double(r->value)); break;
    case 47: label("効果速度"); graded(r, type == 89 ? rec.q(1) : 0.0f, kRepair, kN, false, 1); break;
    case 48: label("放電威力"); r->value = rec.q(1); fmt(r, "%.0f", double(r->value)); break;
    case 49: label("増強効果"); graded(r, rec.q(0), kBoost, 2, false, 26); break;
    case 50: label("感知距離"); r->value = rec.q(0); fmt(r, "%.0fm", double(r->value)); break;
    case 51: label("継続時間"); r->value = rec.q(3); fmt(r, "%.0f秒", double(r->value)); break;
    case 52: {
        label("射出口径");
        const Level* l = find_level(kBore, id);
        // An unlisted id keeps the text the caller had, although the value still becomes 1.
        if (l) put(r->text, sizeof(r->text), l->text);
        r->value = l ? float(l->level) : 1.0f;
        break;
    }
    case 53: label("装甲低下"); level_row(r, kArmourDown, id); break;
    case 54: {
        label("充填威力");
        // Reads the alternate record for every id, so this row can stand beside the normal power
        // taken from rec.
        const Rec alt(id, true);
        const float P2 = float(alt.power());
        if (alt.fire() & 0x40000) {
            fmt(r, "%d×2", alt.power());
            r->value = 2 * P2;
        } else {
            fmt(r, "%.0f", double(P2));
            r->value = P2;
        }
        break;
    }
    // Falling thresholds: a smaller q(2) earns a higher grade. 75 passes 80 and stops at 70, grade
    // 8.
    case 55: label("索敵感度"); graded(r, rec.q(2), kSense, kN, true, 1); break;
    case 56: label("拡大倍率"); r->value = rec.f(52); fmt(r, "%.1f倍", double(r->value)); break;
    case 57: {
        label("制圧能力");
        if (const Level* l = find_level(kSuppression, id)) {
            r->value = float(l->level);
            fmt(r, "Lv%.0f", double(r->value));
        }
        break;
    }
    case 58:
        label("索敵間隔");
        r->value = rec.q(6);
        fmt(r, "%.0f秒", double(r->value));
        r->compare = 1;
        break;
    default: return false;
    }
    return true;
}

// Shows how many rounds the factor adds or removes, while the value holds the scaled total. With
// 30 rounds, 4 spare and a factor of 1.25 the total is 187 against 150, so the text reads ＋37発 and
// the value is 187.
bool param_text_magazine_left(ParamTextRow* r, int arms_id, float factor) {
    if (!r) return false;
    const int id = clamp_id(arms_id);
    const Rec rec(id);
    r->compare = 0;
    // Endless ammunition cannot be scaled, so the ordinary magazine row is shown instead.
    if (rec.spare() == -1) {
        magazine(r, rec);
        return true;
    }
    put(r->label, sizeof(r->label), "装弾数");
    const int total = cstm_arms_ammo_scaled(id, factor);
    const int d = total - (rec.spare() + 1) * rec.rounds();
    if (d > 0) fmt(r, "\x1bI1\x1d\x1b?-1\x1d＋%d発\x1b?0\x1d", d);
    else if (d < 0) fmt(r, "\x1bI1\x1d\x1b?-1\x1d－%d発\x1b?0\x1d", -d);
    else fmt(r, "\x1bI1\x1d\x1b?-1\x1d±0発\x1b?0\x1d");
    r->value = float(total);
    return true;
}

// Gives each kind a function of its own with the signature that param_text_table stores.
#define PT(name, k) \
    bool name(ParamTextRow* r, int a) { return param_text_fill(r, k, a); }
// Each number must equal the function's position in param_text_table below, from 0 for
// param_text_clear to 58 for param_text_search_interval. A new kind needs a case in
// param_text_fill, a line here and a table entry at the same index.
PT(param_text_clear, 0)
PT(param_text_fire_mode, 1)
PT(param_text_sub_action, 2)
PT(param_text_power, 3)
PT(param_text_magazine, 4)
PT(param_text_stock, 5)
PT(param_text_fire_rate, 6)
PT(param_text_blast_radius, 7)
PT(param_text_burst_accuracy, 8)
PT(param_text_zoom, 9)
PT(param_text_spread, 10)
PT(param_text_effect_radius, 11)
PT(param_text_homing, 12)
PT(param_text_normal_attack, 13)
PT(param_text_special_attack, 14)
PT(param_text_effect_time, 15)
PT(param_text_search_radius, 16)
PT(param_text_hover_time, 17)
PT(param_text_continuous_use, 18)
PT(param_text_shot_count, 19)
PT(param_text_range, 20)
PT(param_text_stealth, 21)
PT(param_text_effective_range, 22)
PT(param_text_shield_range, 23)
PT(param_text_repair_speed, 24)
PT(param_text_charge, 25)
PT(param_text_charge_time, 26)
PT(param_text_charge_effect, 27)
PT(param_text_glide_speed, 28)
PT(param_text_attack_range, 29)
PT(param_text_effect_time_max, 30)
PT(param_text_output, 31)
PT(param_text_climb, 32)
PT(param_text_slowdown, 33)
PT(param_text_repair_amount, 34)
PT(param_text_blast_count, 35)
PT(param_text_search_angle, 36)
PT(param_text_expand_speed, 37)
PT(param_text_durability, 38)
PT(param_text_aim_assist, 39)
PT(param_text_power_per_second, 40)
PT(param_text_stay_time, 41)
PT(param_text_hover_time_max, 42)
PT(param_text_repair_capacity, 43)
PT(param_text_use_condition, 44)
PT(param_text_recharge, 45)
PT(param_text_use_time, 46)
PT(param_text_effect_speed, 47)
PT(param_text_discharge_power, 48)
PT(param_text_boost_effect, 49)
PT(param_text_detect_range, 50)
PT(param_text_duration, 51)
PT(param_text_bore, 52)
PT(param_text_armour_down, 53)
PT(param_text_charged_power, 54)
PT(param_text_search_sensitivity, 55)
PT(param_text_magnification, 56)
PT(param_text_suppression, 57)
PT(param_text_search_interval, 58)
#undef PT

const ParamTextFn param_text_table[PARAM_TEXT_KINDS] = {
    param_text_clear,          param_text_fire_mode,         param_text_sub_action,        param_text_power,
    param_text_magazine,       param_text_stock,             param_text_fire_rate,         param_text_blast_radius,
    param_text_burst_accuracy, param_text_zoom,              param_text_spread,            param_text_effect_radius,
    param_text_homing,         param_text_normal_attack,     param_text_special_attack,    param_text_effect_time,
    param_text_search_radius,  param_text_hover_time,        param_text_continuous_use,    param_text_shot_count,
    param_text_range,          param_text_stealth,           param_text_effective_range,   param_text_shield_range,
    param_text_repair_speed,   param_text_charge,            param_text_charge_time,       param_text_charge_effect,
    param_text_glide_speed,    param_text_attack_range,      param_text_effect_time_max,   param_text_output,
    param_text_climb,          param_text_slowdown,          param_text_repair_amount,     param_text_blast_count,
    param_text_search_angle,   param_text_expand_speed,      param_text_durability,        param_text_aim_assist,
    param_text_power_per_second, param_text_stay_time,       param_text_hover_time_max,    param_text_repair_capacity,
    param_text_use_condition,  param_text_recharge,          param_text_use_time,          param_text_effect_speed,
    param_text_discharge_power, param_text_boost_effect,     param_text_detect_range,      param_text_duration,
    param_text_bore,           param_text_armour_down,       param_text_charged_power,     param_text_search_sensitivity,
    param_text_magnification,  param_text_suppression,       param_text_search_interval,
};
