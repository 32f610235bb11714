// Robot parameters: defaults, file codec, rows and the numeric helpers.
#include "movectrl/robparam.h"

#include <cmath>
#include <cstring>

#include "base/bytes.h"
#include "base/file.h"
#include "base/heap.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/mat.h"

namespace {

enum Kind : uint8_t { F, I };
struct CommonDefault {
    Kind kind;
    double value;
};
// The position in the table is the word index, so the entry for byte offset 0x40 is number 16,
// counted from 0, with the value 1. Inserting or removing an entry shifts the offset of those
// after it.
const CommonDefault kCommon[ROBPARAM_COMMON_WORDS] = {
    {F, 0.03}, {F, 0.2}, {F, 6}, {F, 0.7}, {I, 5}, {I, 20}, {I, 60},
    {I, 10}, {I, 30}, {I, 16}, {I, 19}, {I, 30}, {I, 30}, {I, 30}, {I, 30}, {I, 18},
    {F, 1}, {F, 0.01}, {F, 0.01}, {F, 0.01}, {F, 1.48353}, {F, 180},
    {F, 0.38}, {F, 1}, {F, 0.125}, {F, 0.35}, {F, 0.3}, {F, 1.1},
    {F, 0.06944445}, {F, 0.2777778}, {F, 0.5555556}, {F, 1}, {F, 1}, {F, 1},
    {I, 60}, {F, 2}, {I, 11}, {I, 14}, {I, 45},
};

// Row defaults by byte offset, row 0 / row 1. Bytes 0x114..0x168 have no built-in
// figures of their own; they are zero until a data file gives them.
struct RowRun {
    // A byte offset, a multiple of 4; the value index is ofs / 4, so 0x0B4 is value 45.
    uint16_t ofs;
    float r0, r1;
};
// The table may have gaps: an offset it does not list, such as 0x170, stays zero because the rows
// are zeroed before the table is applied.
const RowRun kRow[] = {
    {0x000, 0.045f, 0.022f}, {0x004, 0.045f, 0.06f}, {0x008, 0.015f, 0.012f}, {0x00C, 0.0178f, 0.0178f},
    {0x010, 0.041f, 0.028f}, {0x014, 0.045f, 0.028f}, {0x018, 0.02f, 0.02f}, {0x01C, 0.02f, 0.02f},
    {0x020, 0.054f, 0.033f}, {0x024, 0.02f, 0.02f},
    {0x028, 0.15f, 0.2f}, {0x02C, 0.05f, 0.f}, {0x030, 0.15f, 0.2f}, {0x034, 0.0225f, 0.0225f},
    {0x038, 0.7f, 0.7f}, {0x03C, 1.f, 0.7f}, {0x040, 0.5f, 0.4f}, {0x044, 0.4f, 0.375f},
    {0x048, 0.3f, 0.35f}, {0x04C, 0.7f, 0.7f}, {0x050, 1.f, 1.f}, {0x054, 0.2f, 0.2f},
    {0x058, 0.3f, 0.35f}, {0x05C, 0.4f, 0.45f}, {0x060, 0.4f, 0.45f}, {0x064, 0.2f, 0.35f}, {0x068, 0.3f, 0.35f},
    {0x06C, 0.21f, 0.35f}, {0x070, 0.28f, 0.45f}, {0x074, 0.28f, 0.45f}, {0x078, 0.14f, 0.35f}, {0x07C, 0.21f, 0.35f},
    {0x080, 0.27f, 0.35f}, {0x084, 0.36f, 0.45f}, {0x088, 0.36f, 0.45f}, {0x08C, 0.18f, 0.35f}, {0x090, 0.27f, 0.35f},
    {0x094, 0.27f, 0.35f}, {0x098, 0.36f, 0.45f}, {0x09C, 0.36f, 0.45f}, {0x0A0, 0.18f, 0.35f}, {0x0A4, 0.27f, 0.35f},
    {0x0A8, 0.7f, 0.7f}, {0x0AC, 1.f, 1.f}, {0x0B0, 1.f, 0.75f},
    {0x0B4, 1.25f, 1.2f}, {0x0B8, 1.4f, 1.35f}, {0x0BC, 1.1f, 1.05f}, {0x0C0, 1.23f, 1.35f},
    {0x0C4, 1.4f, 1.26f}, {0x0C8, 1.2f, 1.08f}, {0x0CC, 1.2f, 1.3f},
    {0x0D0, -0.01362035f, -0.005448139f}, {0x0D4, 0.01089628f, 0.005447594f}, {0x0D8, 0.04f, 0.03f}, {0x0DC, 1.f, 0.1f},
    {0x0E0, 5.f, 5.f}, {0x0E4, 15.f, 15.f}, {0x0E8, 8.f, 8.f}, {0x0EC, 20.f, 5.f}, {0x0F0, 20.f, 15.f}, {0x0F4, 20.f, 8.f},
    {0x0F8, -0.08f, -0.01f},
    {0x0FC, 3300.f, 2800.f}, {0x100, 6600.f, 5600.f}, {0x104, 3000.f, 2500.f}, {0x108, 6000.f, 5000.f},
    {0x10C, 1.f, 1.f}, {0x110, 1.f, 1.2f},
    {0x16C, 1.f, 1.f},
    {0x180, 0.2f, 0.2f}, {0x184, 0.3f, 0.3f}, {0x188, 0.3f, 0.3f}, {0x18C, 0.3f, 0.3f}, {0x190, 0.05f, 0.05f},
    {0x194, 0.1f, 0.1f}, {0x198, 0.1f, 0.1f}, {0x19C, 0.1f, 0.1f}, {0x1A0, 0.3f, 0.3f}, {0x1A4, 0.1f, 0.1f},
    {0x1A8, 0.05f, 0.05f}, {0x1AC, 1.f, 1.f},
};

struct Defaults {
    RobParamCommon common{};
    RobParamFileRow rows[2]{};
    Defaults() {
        for (int k = 0; k < ROBPARAM_COMMON_WORDS; ++k)
            common.word[k] = kCommon[k].kind == F ? bytes::f32_bits(float(kCommon[k].value))
                                                  : uint32_t(int32_t(kCommon[k].value));
        for (const RowRun& r : kRow) {
            rows[0].v[r.ofs / 4] = r.r0;
            rows[1].v[r.ofs / 4] = r.r1;
        }
    }
};

// Built on the first call, so it does not depend on the order in which static objects are
// constructed.
const Defaults& defaults() {
    static const Defaults d;
    return d;
}

// The file_ members hold the figures as read and count only while has_file is set. common and rows
// are what the rest of the program reads; robparam_setup derives them from the file or the
// defaults.
struct State {
    bool has_file = false;
    RobParamCommon file_common{};
    RobParamFileRow file_rows[2]{};
    RobParamCommon common{};
    RobParam rows[2]{};
    bool built = false;
};

State& st() {
    static State s;
    return s;
}

// Downward speed gained per frame. robparam_predict also holds multiples of it as literals:
// 0.06810174 is five times this and 0.05448139 four times, so the three must change together.
constexpr float kGravity = 0.013620348f;

}  // namespace

// The offset must be a multiple of 4 below 156; it is not range checked.
float RobParamCommon::f(size_t ofs) const { return bytes::f32_from_bits(word[ofs / 4]); }
int32_t RobParamCommon::i(size_t ofs) const { return int32_t(word[ofs / 4]); }

const RobParamCommon& robparam_default_common() { return defaults().common; }
const RobParamFileRow& robparam_default_row(int index) { return defaults().rows[index == 1 ? 1 : 0]; }

// All checks come before the first write to common or rows, so a refused image leaves both as they
// were and only sets err. With the rows directly behind the header the smallest accepted image is
// 164 + 2 * 444 = 1052 bytes.
bool robparam_parse(const uint8_t* data, size_t size, RobParamCommon& common, RobParamFileRow rows[2], std::string& err) {
    if (!data || size < ROBPARAM_HEADER_SIZE) { err = "shorter than its header"; return false; }
    const int32_t version = int32_t(bytes::get_u32le(data + 0x9C));
    if (version != ROBPARAM_VERSION) { err = "version " + std::to_string(version); return false; }
    // Held in 64 bits so that adding the 888 bytes of the two rows to a huge offset cannot wrap
    // round and pass the size test.
    const uint64_t row_ofs = bytes::get_u32le(data + 0xA0);
    if (row_ofs + 2 * ROBPARAM_ROW_SIZE > size) { err = "rows outside the file"; return false; }
    for (int k = 0; k < ROBPARAM_COMMON_WORDS; ++k) common.word[k] = bytes::get_u32le(data + size_t(k) * 4);
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < ROBPARAM_ROW_VALUES; ++k)
            rows[r].v[k] = bytes::get_f32le(data + row_ofs + size_t(r) * ROBPARAM_ROW_SIZE + size_t(k) * 4);
    return true;
}

// The inverse of robparam_parse: the rows go directly behind the header, and the version and row
// offset are the ones parse checks and follows.
std::vector<uint8_t> robparam_write(const RobParamCommon& common, const RobParamFileRow rows[2]) {
    std::vector<uint8_t> out(ROBPARAM_HEADER_SIZE + 2 * ROBPARAM_ROW_SIZE, 0);
    for (int k = 0; k < ROBPARAM_COMMON_WORDS; ++k) bytes::put_u32le(out.data() + size_t(k) * 4, common.word[k]);
    bytes::put_u32le(out.data() + 0x9C, uint32_t(ROBPARAM_VERSION));
    bytes::put_u32le(out.data() + 0xA0, uint32_t(ROBPARAM_HEADER_SIZE));
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < ROBPARAM_ROW_VALUES; ++k)
            bytes::put_f32le(out.data() + ROBPARAM_HEADER_SIZE + size_t(r) * ROBPARAM_ROW_SIZE + size_t(k) * 4, rows[r].v[k]);
    return out;
}

// Builds a complete memory row with its derived values at a speed scale of 1; robparam_scale later
// replaces some of them for a particular robot.
void robparam_convert_row(RobParam& dst, const RobParamFileRow& src, const RobParamCommon& common) {
    dst = RobParam{};
    for (int k = 0; k < ROBPARAM_ROW_VALUES; ++k) dst.v[k] = src.v[k];
    // Values 45 to 48 move out, and their old places are zeroed, so a reader must take them from
    // special_mul and not through at().
    for (int k = 0; k < 4; ++k) {
        dst.special_mul[k] = src.v[0xB4 / 4 + k];
        dst.v[0xB4 / 4 + k] = 0.f;
    }
    // The first ten values are the share of speed lost per frame; the kept share is stored
    // instead, so a loss of 0.045 becomes a factor of 0.955.
    for (int k = 0; k < 10; ++k) dst.drag_keep[k] = 1.f - src.v[k];
    dst.turn_factor = common.f(0x40);
    dst.soften_height = common.f(0x08);
    dst.jump_speed = common.f(0x04);
    dst.motion_speed_factor = common.f(0x80);
    dst.min_ground_speed_factor = common.f(0x64);
    dst.gravity_scale = common.f(0x84);
}

void robparam_load() {
    State& s = st();
    s.has_file = false;
    uint8_t* img = load_file("rom/rob_param.bin");
    if (!img) return;  // the built-in values serve
    const size_t size = fs_state()->file_last_size;
    std::string err;
    // Parsed into locals, so the shared state changes only once the whole image has been accepted.
    RobParamCommon c{};
    RobParamFileRow rows[2]{};
    if (robparam_parse(img, size, c, rows, err)) {
        s.file_common = c;
        s.file_rows[0] = rows[0];
        s.file_rows[1] = rows[1];
        // The size test comes first because the version word at 0x9C may be read only if the
        // header is complete. A file too short for that is passed over without a log line as well.
        s.has_file = true;
    } else if (size >= ROBPARAM_HEADER_SIZE && int32_t(bytes::get_u32le(img + 0x9C)) == ROBPARAM_VERSION) {
        // Another version is a silent fallback; a current file that does not hold its rows is damage.
        log_print(LOG_STAMP | LOG_SEV_ERROR, "robparam: rom/rob_param.bin refused (%s); built-in values used\n", err.c_str());
    }
    mem_free(img);
    // Runs after a refusal too; has_file is then false and the rows are built from the defaults.
    robparam_setup();
}

// Only drops the file as a source: rows already built keep their values until robparam_setup runs
// again.
void robparam_release() { st().has_file = false; }
bool robparam_has_file() { return st().has_file; }

// The common block and both rows come from the same source, never a mix of file and defaults. The
// rows are rewritten in place, so references from robparam_row stay valid but see new values.
void robparam_setup() {
    State& s = st();
    const RobParamCommon& c = s.has_file ? s.file_common : defaults().common;
    s.common = c;
    for (int r = 0; r < 2; ++r) robparam_convert_row(s.rows[r], s.has_file ? s.file_rows[r] : defaults().rows[r], c);
    s.built = true;
}

void robparam_install(const RobParamCommon& common, const RobParamFileRow rows[2]) {
    State& s = st();
    s.file_common = common;
    s.file_rows[0] = rows[0];
    s.file_rows[1] = rows[1];
    s.has_file = true;
    robparam_setup();
}

const RobParamCommon& robparam_common() {
    if (!st().built) robparam_setup();
    return st().common;
}

const RobParam& robparam_row(int index) {
    if (!st().built) robparam_setup();
    return st().rows[index == 1 ? 1 : 0];
}

// Writes only the values that depend on the assembly, so dst must already hold a converted row. b
// must be the unmodified base row and not dst itself, or the bonuses and factors would build up
// from call to call.
void robparam_effective(RobParam& dst, const RobParam& b, const RobMoveAssembly& a, float extra_load, bool lower_posture1) {
    // The overload runs from 0 at capacity to 1 at 4000 above it. With load 5000, extra load 1000
    // at factor 1 and capacity 4000, r is 2000 * 0.00025 = 0.5; a penalty of 0.4 then gives d =
    // 0.8.
    float r = (a.weight_factor * extra_load + a.load - a.capacity) * 0.00025f;
    r = r < 0.f ? 0.f : (r > 1.f ? 1.f : r);
    const float d = 1.f - a.overload_penalty * r;
    // These three speeds come from the assembly alone; the base row's figures for them are
    // replaced, not multiplied.
    dst.at(0x038) = a.speed_a * d;
    dst.at(0x04C) = a.speed_b * d;
    dst.at(0x0A8) = a.speed_b * d;
    // The multiplier acts on the loss, not on the kept share: a loss of 0.045 doubled keeps 0.91.
    // Only the first three factors are touched here.
    for (int k = 0; k < 3; ++k) dst.drag_keep[k] = 1.f - a.drag_mult[k] * b.v[k];
    for (int k = 0; k < 4; ++k) dst.at(0x0D0 + size_t(k) * 4) = b.at(0x0D0 + size_t(k) * 4) * a.vert_mult[k];
    dst.at(0x0FC) = b.at(0x0FC) + a.capacity_bonus1;
    dst.at(0x104) = b.at(0x104) + a.capacity_bonus1;
    dst.at(0x100) = b.at(0x100) + a.capacity_bonus2;
    dst.at(0x108) = b.at(0x108) + a.capacity_bonus2;
    // Adding in place does not accumulate over frames because the four values have just been
    // assigned afresh from b.
    if (lower_posture1) {
        if (a.posture_bonus1 != 0.f) {
            dst.at(0x0FC) += a.posture_bonus1;
            dst.at(0x104) += a.posture_bonus1;
        }
        if (a.posture_bonus2 != 0.f) {
            dst.at(0x100) += a.posture_bonus2;
            dst.at(0x108) += a.posture_bonus2;
        }
    }
}

float robparam_scale(RobParam& dst, const RobParam& b, const RobMoveAssembly& a, float extra_load, bool lower_posture1,
                     float s, float v, float k) {
    robparam_effective(dst, b, a, extra_load, lower_posture1);
    const RobParamCommon& c = robparam_common();
    dst.at(0x038) *= s;
    dst.at(0x04C) *= s;
    dst.at(0x0A8) *= s;
    // Scaled from the common block and not from dst, so a scale of an earlier frame is not applied
    // twice.
    dst.turn_factor = c.f(0x40) * s;
    // The bonus is added after scaling, and a negative one is ignored: 6 at scale 0.5 with a bonus
    // of 1 gives 4.
    dst.soften_height = c.f(0x08) * s + (a.soften_bonus > 0.f ? a.soften_bonus : 0.f);
    dst.jump_speed = c.f(0x04) * s;
    dst.motion_speed_factor = c.f(0x80) * s;
    dst.min_ground_speed_factor = c.f(0x64) * s;
    dst.gravity_scale = v;
    dst.drag_keep[3] = 1.f - b.at(0x00C) * k;
    return dst.motion_speed_factor;
}

// Applies n frames of damping at once: out gets v * a^n and disp the distance covered, the sum of
// the speeds after each frame. An n below 1 counts as one frame, and either output may be null.
// out must not be the same object as v when disp is wanted, since v is read again after out is
// written.
void robparam_damp(int n, Vec3* out, const Vec3& v, float a, Vec3* disp) {
    const float c = n < 2 ? a : std::pow(a, float(n));
    if (out) {
        // Speeds below the threshold become exactly zero, so damping comes to an end. disp does
        // not take this cut into account.
        Vec3 o = vec3_scale(v, c);
        if (std::sqrt(vec3_dot(o, o)) < robparam_common().f(0x00)) o = Vec3{0.f, 0.f, 0.f};
        *out = o;
    }
    // With a = 0.9 and n = 2, c is 0.81 and the sum 0.9 * 0.19 / 0.1 = 1.71, which is 0.9 + 0.81.
    if (disp) {
        // The sum a^1..a^n; a factor of 1 would divide by zero, where the sum is n.
        const float sum = (a == 1.f) ? float(n < 1 ? 1 : n) : a * (1.f - c) / (1.f - a);
        *disp = vec3_scale(v, sum);
    }
}

// Looks five frames ahead in closed form: the horizontal part is damped, while the vertical part
// only falls under constant gravity.
void robparam_predict(const Vec3& v, Vec3* v_out, const Vec3& p, Vec3* p_out, bool falling_row) {
    // Rising uses row 0 whatever falling_row says; only a falling robot picks its row.
    const float b = v.y >= 0.f ? 1.f - robparam_row(0).at(0x00C) : 1.f - robparam_row(falling_row ? 1 : 0).at(0x008);
    Vec3 vo{}, d{};
    robparam_damp(5, &vo, Vec3{v.x, 0.f, v.z}, b, &d);
    vo.y = v.y - 0.06810174f;
    if (v_out) *v_out = vo;
    // The height change is the arithmetic series of five speeds v.y - g to v.y - 5g, which comes
    // to 5 * v.y - 15g. From rest that is a drop of about 0.204.
    if (p_out) *p_out = Vec3{p.x + d.x, p.y + ((v.y - kGravity) * 2.f - 0.05448139f) * 2.5f, p.z + d.z};
}

// The sign of the speed does not matter. With the default threshold of 0.7 a speed of 1.2 gives
// 50, and from 2.7 upwards the result stays at 200.
float robparam_landing_impact(float fall_speed) {
    const float x = std::fabs(fall_speed) - robparam_common().f(0x0C);
    if (x <= 0.f) return 0.f;
    const float i = x * 100.f;
    return i < 200.f ? i : 200.f;
}
