// The vehicle type blocks (motion parameters, contact points, collision, hazards, seats,
// animated parts, exits, sound slots) and the codec of rom/vehicle.bin, which supplies
// the models and node ids.
#include "objective/vehicle_table.h"

#include <algorithm>
#include <utility>
#include <cmath>

#include "base/bytes.h"
#include "base/file.h"
#include "base/heap.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "model/robdata_write.h"
#include "objective/ctpt_art.h"
#include "objective/vehicle.h"

namespace {

// Holds the blocks that describe each vehicle type. build_blocks fills them during static
// initialisation and converts their parameters once; model and node ids stay zero until
// vehicle_table_load parses the file and vehicle_table_install writes them in. Readers get a block
// through vehicle_type, which maps types to blocks. The demo functions at the end build a small
// table and matching models, whose node numbers must agree.
constexpr uint16_t kVersion = 1;
constexpr float kPi = 3.14159265f;

// Ten blocks: types 5 and 8 share one.
VehicleType g_blocks[10];
// From type 8 on the block index is no longer the type: type 9 uses g_blocks[8] and type 10
// g_blocks[9]. Index g_blocks through this table.
const int kBlockOf[VEHICLE_TYPES] = {0, 1, 2, 3, 4, 5, 6, 7, 5, 8, 9};
bool g_loaded = false;

// Values as written here are not yet in working units; vehicle_types_convert scales them in place
// after the blocks are built.
const float kHoverParams[VEHICLE_PARAMS] = {5,   3.5f, 4,   0.65f, 0.65f, 0.65f, 36,   25,   30,    0.05f, 0.09f, 0.01f, 5,
                                            25,  30,   1.5f, 4.1f, 20,   0.05f, 6,    5,    7,     10000, 10,    1000,  500};
const float kPlainParams[VEHICLE_PARAMS] = {0.72f, 0.72f, 0.72f, 0.72f, 0.72f, 0.72f, 72, 72, 72, 0, 0, 0.8f, 10,
                                            72,    72,    1,     0,     0,     0.05f, 1,  1,  1,  10000, 10, 1000, 500};

// Five places around the origin: both sides, behind and ahead along z, and one on top.
void set_exits(VehicleType& t, float side, float depth, float top) {
    t.exits[0] = {-side, 0.2f, 0};
    t.exits[1] = {side, 0.2f, 0};
    t.exits[2] = {0, 0.2f, -depth};
    t.exits[3] = {0, 0.2f, depth};
    t.exits[4] = {0, top, 0};
}

// Each caller passes x as minus half of w and z as minus half of d, so the area is centred on the
// vehicle: -4.5 with width 9 ends at 4.5.
void set_foot(VehicleType& t, float x, float y, float z, float w, float d, float h) {
    t.footprint[0] = x, t.footprint[1] = y, t.footprint[2] = z;
    t.footprint[3] = w, t.footprint[4] = d, t.footprint[5] = h;
    t.footprint_code = 2;
}

// Fills slots 7 to 9 only. A block that wants another sound there must set it after this call, as
// hover_block does with slot 7.
void set_common_sounds(VehicleType& t) {
    t.sounds[7] = {0x10014, 0, 0};
    t.sounds[8] = {0x10163, 1, 60};
    t.sounds[9] = {0x10108, 1, 3};
}

// Common ground for the pod and the gun types: immovable, one contact at the origin, and the
// vehicle's key in its weapons' owner lists. Callers add pushout, hazards, footprint and seats.
void fixed_block(VehicleType& t) {
    t.move_kind = 0;
    t.flags = VTF_IMMOVABLE | VTF_KEY_IN_OWNERS;
    t.filter = 0x20020;
    t.probe_height = 2.5f;
    t.suspension = 1;
    t.contacts[0] = {0, 0, 0};
    t.contact_count = 1;
    set_exits(t, 3.5f, 3.5f, 5);
    std::copy(kPlainParams, kPlainParams + VEHICLE_PARAMS, t.params);
    set_common_sounds(t);
}

// Leaves probe height, contacts, shapes, footprint, exits and seats to the caller. It sets flags
// to 0, so a caller's extra flags have to be added afterwards.
void light_block(VehicleType& t) {
    t.move_kind = 1;
    t.flags = 0;
    t.filter = 0x20020;
    t.suspension = 1;
    std::copy(kPlainParams, kPlainParams + VEHICLE_PARAMS, t.params);
    set_common_sounds(t);
}

// Builds the whole block, with or without the barrier. The barrier adds a hazard and changes five
// parameters; the rest is the same for both.
void hover_block(VehicleType& t, bool barrier) {
    t.move_kind = 2;
    t.flags = 0x3Eu;
    t.filter = 0;
    t.probe_height = 6.5f;
    t.suspension = -0.5f;
    t.pushout[0] = {2, 3, 2.5f, 5.5f};
    t.pushout[1] = {-2, 3, 2.5f, 5.5f};
    t.pushout[2] = {0, 3, -1.75f, 5};
    t.pushout[3] = {2, 3, -6, 5};
    t.pushout[4] = {-2, 3, -6, 5};
    t.pushout_count = 5;
    t.contacts[0] = {2.8f, 0, 5.5f}, t.contacts[1] = {-2.8f, 0, 5.5f};
    t.contacts[2] = {2.8f, 0, -5.5f}, t.contacts[3] = {-2.8f, 0, -5.5f};
    t.contact_count = 4;
    t.shapes[0] = {0, 3, 0, 6};
    t.shape_count = 1;
    int h = 0;
    // The barrier's hazard takes index 0 and moves the others up by one, giving four hazards
    // instead of three.
    if (barrier) t.hazards[h++] = {2, 0, 1.5f, 6, 3.5f, 0};
    t.hazards[h++] = {1, 0, 1.5f, -1.5f, 2.8f, 2.8f};
    t.hazards[h++] = {0, 0, 3, 2, 6, 0};
    t.hazards[h++] = {0, 0, 3, -6.5f, 3.5f, 0};
    t.hazard_count = h;
    t.unread_f = 25, t.unread_i = 420;
    set_foot(t, -7.5f, 0, -10, 15, 20, 0);
    set_exits(t, 10, 15, 15);
    std::copy(kHoverParams, kHoverParams + VEHICLE_PARAMS, t.params);
    if (barrier) {
        // Replaces values just copied from kHoverParams, so it must follow the copy and come
        // before conversion: 32.4 ends as 0.15, where the plain 36 ends as about 0.167.
        t.params[6] = 32.4f;
        t.params[22] = 40000, t.params[23] = 30, t.params[24] = 4000, t.params[25] = 2000;
    }
    t.seats[0].flags = VSF_YAW_FIXED | VSF_VIEW_FROM_AIM | VSF_NO_TURN_SOUND;
    t.seats[0].arms = 202;
    // The riders of these two seats enter the owner list of all the vehicle's seat weapons.
    t.seats[1].flags = t.seats[2].flags = VSF_GUNNER;
    t.seats[1].arms = 203;
    t.seats[2].arms = 204;
    t.seat_count = 3;
    // Three parts swing with the motion, four follow the ascend and descend bits.
    const float d20 = 20 * kPi / 180, d30 = 30 * kPi / 180;
    t.parts[0] = {0, 0, 0, 0, 0.5f, 0.5f, -d20, d20};
    t.parts[1] = {0, 0, 2, 2, 0.5f, 0.5f, -d20, d20};
    t.parts[2] = {0, 0, 1, 0, 0.5f, 0.5f, -d20, d20};
    // This part and the next answer to the same bit and turn opposite ways, to plus and minus 30
    // degrees; the following pair does the same with 20.
    t.parts[3] = {0, 1 << 1, 0, 0, 1, 0, 0, d30};
    t.parts[4] = {0, 1 << 1, 0, 0, 1, 0, 0, -d30};
    t.parts[5] = {0, 1 << 2, 0, 2, 1, 0, 0, d20};
    t.parts[6] = {0, 1 << 2, 0, 2, 1, 0, 0, -d20};
    t.part_count = 7;
    set_common_sounds(t);
    const int32_t ids[7] = {0x10263, 0x10264, 0x10265, 0x10266, 0x10269, 0x10268, 0x1026A};
    for (int i = 0; i < 7; ++i) t.sounds[i] = {ids[i], 1, 1};
    // Replaces the common sound set just above, so the order of the two matters.
    t.sounds[7] = {0x1026C, 0, 0};
    t.sounds[10] = {0x10267, 0, 0};
    t.exit_order[0] = 1, t.exit_order[1] = 2, t.exit_order[2] = 3, t.exit_order[3] = 4;
}

void build_blocks() {
    // A rebuild must start from empty blocks: conversion works in place, and model or node ids
    // from an earlier table would stay behind.
    for (VehicleType& t : g_blocks) t = VehicleType{};
    // Type 0: the repair pod.
    VehicleType& pod = g_blocks[0];
    fixed_block(pod);
    pod.pushout[0] = {0, 2.5f, 0, 2};
    pod.pushout_count = 1;
    pod.hazards[0] = {0, 0, 0, 0, 2, 0};
    pod.hazard_count = 1;
    pod.unread_f = 1, pod.unread_i = 0;
    set_foot(pod, -4.25f, 0, -6, 8.5f, 12, 3);
    pod.seat_count = 1;
    // Types 1, 6, 7, 10: gun pods, one gunner seat each.
    const int gun_types[4] = {1, 6, 7, 10};
    // Paired by position with the types above: type 6 gets arms 200, type 10 gets 546.
    const int gun_arms[4] = {105, 200, 201, 546};
    for (int i = 0; i < 4; ++i) {
        // The block index comes from kBlockOf, since type 10 lives in block 9.
        VehicleType& g = g_blocks[kBlockOf[gun_types[i]]];
        fixed_block(g);
        g.pushout[0] = {0, 2.5f, 0, 2.5f};
        g.pushout_count = 1;
        g.hazards[0] = {0, 0, 1, 0, 5, 0};
        g.hazard_count = 1;
        g.unread_f = 15, g.unread_i = 800;
        set_foot(g, -4.5f, 0, -4.5f, 9, 9, 0);
        g.seats[0].flags = VSF_SUB_VISIBILITY;
        g.seats[0].arms = gun_arms[i];
        g.seat_count = 1;
    }
    // Type 2: the light two-seat vehicle.
    VehicleType& car = g_blocks[2];
    light_block(car);
    car.probe_height = 2;
    car.pushout[0] = {0.6f, 2.5f, 1.6f, 2}, car.pushout[1] = {-0.6f, 2.5f, 1.6f, 2};
    car.pushout[2] = {0.6f, 2.5f, -1.8f, 2}, car.pushout[3] = {-0.6f, 2.5f, -1.8f, 2};
    car.pushout_count = 4;
    // Contacts sit at the four corners, a little further forward than back: 3.25 against 2.8.
    car.contacts[0] = {1.8f, 0, 3.25f}, car.contacts[1] = {-1.8f, 0, 3.25f};
    car.contacts[2] = {1.8f, 0, -2.8f}, car.contacts[3] = {-1.8f, 0, -2.8f};
    car.contact_count = 4;
    car.shapes[0] = {0, 0.8f, 0, 3.8f};
    car.shape_count = 1;
    car.hazards[0] = {0, 0, 0.8f, 0, 3.8f, 0};
    car.hazard_count = 1;
    car.unread_f = 15, car.unread_i = 150;
    set_foot(car, -4.25f, 0, -6, 8.5f, 12, 3);
    set_exits(car, 3, 5, 5);
    // Its gun's shots pass its own body (the key is in the seat weapons' owner list).
    car.flags |= VTF_KEY_IN_OWNERS;
    car.seats[0].flags = VSF_YAW_FIXED | VSF_VIEW_FROM_AIM;
    car.seats[1].arms = 106;
    car.seat_count = 2;
    const float d15 = 15 * kPi / 180;
    // Parts 0 and 1 differ from 2 and 3 only in the third value, 0 against 2; all four swing 15
    // degrees either way.
    for (int i = 0; i < 4; ++i) car.parts[i] = {0, 0, i < 2 ? 0 : 2, 0, 0.5f, 0.5f, -d15, d15};
    car.part_count = 4;
    // Type 3: four seats.
    VehicleType& big = g_blocks[3];
    light_block(big);
    big.probe_height = 7;
    big.pushout[0] = {0, 7, 0, 6};
    big.pushout_count = 1;
    big.contacts[0] = {1, 0, 2}, big.contacts[1] = {-1, 0, 2}, big.contacts[2] = {1, 0, -2}, big.contacts[3] = {-1, 0, -2};
    big.contact_count = 4;
    big.shapes[0] = {0, 0, 0, 10};
    big.shape_count = 1;
    big.hazards[0] = {0, 0, 0, 0, 10, 0};
    big.hazard_count = 1;
    big.unread_f = 25, big.unread_i = 420;
    set_foot(big, -10, 0, -15.56f, 20, 31.12f, 2);
    set_exits(big, 10, 15, 15);
    const int big_arms[4] = {105, 108, 108, 109};
    // Seat by seat: seats 1 and 2 carry the same arms, 108.
    for (int i = 0; i < 4; ++i) big.seats[i].arms = big_arms[i];
    big.seat_count = 4;
    // Type 4: three seats.
    VehicleType& mid = g_blocks[4];
    light_block(mid);
    mid.probe_height = 3.3f;
    mid.pushout[0] = {0, 3.3f, 0, 3};
    mid.pushout_count = 1;
    mid.contacts[0] = {1, 0, 2}, mid.contacts[1] = {-1, 0, 2}, mid.contacts[2] = {1, 0, -2}, mid.contacts[3] = {-1, 0, -2};
    mid.contact_count = 4;
    mid.shapes[0] = {0, 0.8f, 0, 4.2f};
    mid.shape_count = 1;
    mid.hazards[0] = {0, 0, 0.8f, 0, 4.2f, 0};
    mid.hazard_count = 1;
    mid.unread_f = 15, mid.unread_i = 150;
    set_foot(mid, -5, 0, -6.25f, 10, 12.5f, 3);
    set_exits(mid, 4.5f, 6.3f, 6);
    for (int i = 0; i < 3; ++i) mid.seats[i].arms = 110;
    mid.seat_count = 3;
    // Types 5 and 8 (one block), 9 (with the barrier).
    hover_block(g_blocks[5], false);
    hover_block(g_blocks[8], true);
    // Runs once per block, after all blocks are filled. Going by type would convert the block
    // shared by types 5 and 8 twice.
    for (VehicleType& t : g_blocks) vehicle_types_convert(t);
}

// The constructor fills the blocks during static initialisation, so types can be read before a
// table is loaded. It must stay below g_blocks, because objects in one source file are initialised
// in the order they are defined.
struct Init {
    Init() { build_blocks(); }
} g_init;

}  // namespace

// Changes the parameters in place, so a second call on the same block scales them twice.
void vehicle_types_convert(VehicleType& t) {
    float* p = t.params;
    // Divides by 216, which is 3.6 times 60: 72 becomes one third.
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 14}) p[i] *= 1.0f / 216.0f;
    // Fractions of standard gravity, divided by 60: 0.05 becomes about 0.00817.
    for (int i : {9, 10, 11, 12}) p[i] *= 9.80665f / 60.0f;
    // Degrees to radians: 1.5 becomes about 0.0262.
    p[15] *= kPi / 180.0f;
    // Seconds become a share per step at 60 steps a second: 6 gives 1/360. A value near zero gives
    // 1, the whole change in one step, and avoids dividing by zero.
    for (int i : {19, 20, 21}) p[i] = std::fabs(p[i]) < 1e-5f ? 1.0f : 1.0f / (p[i] * 60.0f);
}

void vehicle_types_reset() {
    build_blocks();
    // The rebuild has wiped the model ids, so the next vehicle_table_load must read the file
    // again.
    g_loaded = false;
}

// A type outside 0 to 10 is answered with the block of type 0, so callers always get a valid
// reference.
const VehicleType& vehicle_type(int type) { return g_blocks[kBlockOf[type >= 0 && type <= 10 ? type : 0]]; }
// Editing type 5 also edits type 8, because they share a block.
VehicleType& vehicle_type_edit(int type) { return g_blocks[kBlockOf[type >= 0 && type <= 10 ? type : 0]]; }

// ---- rom/vehicle.bin -------------------------------------------------------------------------

bool vehicle_table_parse(const uint8_t* data, size_t size, std::vector<VehicleModelRow>& out, std::string& err) {
    // Four letters, a version and a row count make the smallest valid file, 8 bytes.
    if (!data || size < 8 || data[0] != 'V' || data[1] != 'H' || data[2] != 'C' || data[3] != 'L') {
        err = "not a vehicle table";
        return false;
    }
    bytes::Reader r(data + 4, size - 4);
    const uint16_t version = r.u16le();
    const uint16_t rows = r.u16le();
    if (version != kVersion || rows > VEHICLE_TYPES) {
        err = "wrong version or row count";
        return false;
    }
    std::vector<VehicleModelRow> t(rows);
    for (VehicleModelRow& row : t) {
        row.type = r.u8();
        const int seats = r.u8(), parts = r.u8();
        // Skips the filler byte that vehicle_table_write puts after the two counts.
        r.u8();
        // Checked before the resizes below, so a bad count can't ask for oversized lists.
        if (row.type > 10 || seats > VEHICLE_SEATS || parts > VEHICLE_PARTS) {
            err = "type, seat count or part count out of range";
            return false;
        }
        row.body = r.u32le(), row.sub = r.u32le(), row.attach = r.u32le();
        row.third = r.u32le(), row.extra = r.u32le();
        row.seats.resize(size_t(seats));
        for (auto& s : row.seats)
            for (uint32_t& n : s) n = r.u32le();
        row.parts.resize(size_t(parts));
        for (uint32_t& n : row.parts) n = r.u32le();
    }
    // Tested once after all rows rather than at each read. Rows from a short file may hold
    // nonsense up to here, but they are still in the local list.
    if (!r.ok) {
        err = "short file";
        return false;
    }
    // The caller's list is touched only on success. Bytes after the last row are ignored.
    out = std::move(t);
    return true;
}

// Writes what vehicle_table_parse reads, in the same order, so a change to one needs the same
// change in the other. A row with one seat and no parts takes 4 + 20 + 16 = 40 bytes.
std::vector<uint8_t> vehicle_table_write(const std::vector<VehicleModelRow>& rows) {
    std::vector<uint8_t> out = {'V', 'H', 'C', 'L'};
    uint8_t b[4];
    auto u16 = [&](uint16_t v) { bytes::put_u16le(b, v); out.insert(out.end(), b, b + 2); };
    auto u32 = [&](uint32_t v) { bytes::put_u32le(b, v); out.insert(out.end(), b, b + 4); };
    u16(kVersion);
    // The stored count has the same limit as the loop below; if they differed, the reader would
    // expect rows that aren't there.
    u16(uint16_t(std::min<size_t>(rows.size(), VEHICLE_TYPES)));
    for (size_t i = 0; i < rows.size() && i < VEHICLE_TYPES; ++i) {
        const VehicleModelRow& row = rows[i];
        const size_t seats = std::min<size_t>(row.seats.size(), VEHICLE_SEATS);
        const size_t parts = std::min<size_t>(row.parts.size(), VEHICLE_PARTS);
        out.push_back(uint8_t(row.type));
        out.push_back(uint8_t(seats));
        out.push_back(uint8_t(parts));
        out.push_back(0);
        for (uint32_t v : {row.body, row.sub, row.attach, row.third, row.extra}) u32(v);
        for (size_t s = 0; s < seats; ++s)
            for (uint32_t n : row.seats[s]) u32(n);
        for (size_t p = 0; p < parts; ++p) u32(row.parts[p]);
    }
    return out;
}

// Clears the ids of all blocks first, so a type without a row ends up with no model instead of an
// old one. Rows for types 5 and 8 write the same block, and the later row wins.
void vehicle_table_install(const std::vector<VehicleModelRow>& rows) {
    for (VehicleType& t : g_blocks) {
        t.body_model = t.sub_model = t.attach_node = t.third_model = t.extra_model = 0;
        for (VehicleSeatDef& s : t.seats) s.pitch_node = s.yaw_node = s.base_node = s.barrel_node = 0;
        for (VehiclePartDef& p : t.parts) p.node = 0;
    }
    for (const VehicleModelRow& row : rows) {
        VehicleType& t = vehicle_type_edit(row.type);
        t.body_model = int32_t(row.body), t.sub_model = int32_t(row.sub), t.attach_node = int32_t(row.attach);
        t.third_model = int32_t(row.third), t.extra_model = int32_t(row.extra);
        for (size_t s = 0; s < row.seats.size() && s < VEHICLE_SEATS; ++s) {
            VehicleSeatDef& d = t.seats[s];
            d.pitch_node = int32_t(row.seats[s][0]), d.yaw_node = int32_t(row.seats[s][1]);
            d.base_node = int32_t(row.seats[s][2]), d.barrel_node = int32_t(row.seats[s][3]);
        }
        for (size_t p = 0; p < row.parts.size() && p < VEHICLE_PARTS; ++p) t.parts[p].node = int32_t(row.parts[p]);
    }
    // Also set when the rows don't come from the file, so a later vehicle_table_load doesn't
    // replace them.
    g_loaded = true;
}

void vehicle_table_load() {
    if (g_loaded) return;
    g_loaded = true;  // once: a missing file is not looked for every battle
    uint8_t* img = load_file("rom/vehicle.bin");
    if (!img) {
        log_print(LOG_STAMP | LOG_SEV_ERROR, "vehicle: cannot read rom/vehicle.bin; vehicles have no models\n");
        return;
    }
    // The size belongs to the last file loaded, so it must be read before another load takes
    // place.
    const size_t size = fs_state()->file_last_size;
    std::vector<VehicleModelRow> rows;
    std::string err;
    if (vehicle_table_parse(img, size, rows, err)) vehicle_table_install(rows);
    else log_print(LOG_STAMP | LOG_SEV_ERROR, "vehicle: rom/vehicle.bin refused (%s)\n", err.c_str());
    // The parsed rows hold copies of the values, so the image can go whether parsing worked or
    // not.
    mem_free(img);
}

// True after a failed read as well, since vehicle_table_load sets the flag before it tries the
// file.
bool vehicle_table_loaded() { return g_loaded; }
// Clears the flag only; the ids stay in the blocks until the next install.
void vehicle_table_forget() { g_loaded = false; }

std::vector<VehicleModelRow> vehicle_table_demo() {
    // Node numbers of the demo models (depth first after the instance's root 0): the pod
    // BODY 1, SEAT 2; the car BODY 1, SEAT0 2, GUNBASE 3, GUNYAW 4, GUNPITCH 5, MUZZLE 6.
    VehicleModelRow pod;
    pod.type = 0;
    pod.body = kVehicleDemoPodModel;
    // The four ids are pitch, yaw, base and barrel node. Joining model and node with a bitwise or
    // needs a model number whose low byte is zero.
    pod.seats = {{0, 0, kVehicleDemoPodModel | 2u, 0}};
    VehicleModelRow car;
    car.type = 2;
    car.body = kVehicleDemoCarModel;
    car.seats = {{0, 0, kVehicleDemoCarModel | 2u, 0},
                 {kVehicleDemoCarModel | 5u, kVehicleDemoCarModel | 4u, kVehicleDemoCarModel | 3u, kVehicleDemoCarModel | 6u}};
    return {pod, car};
}

// ---- the demo models ---------------------------------------------------------------------------

namespace {

// All boxes use one mesh and differ in scale and height only.
OsoWriteNode box(const char* name, float sx, float sy, float sz, float y) {
    OsoWriteNode n;
    n.name = name;
    n.mesh = "props_demo_box";
    n.flags = 0x40;  // drawn as a mesh
    n.scale[0] = sx, n.scale[1] = sy, n.scale[2] = sz;
    n.pos[1] = y;
    return n;
}

// A bare node without mesh or scale, used to mark a place and to carry children.
OsoWriteNode point(const char* name, float x, float y, float z) {
    OsoWriteNode n;
    n.name = name;
    n.pos[0] = x, n.pos[1] = y, n.pos[2] = z;
    return n;
}

}  // namespace

// Builds the pod and the car. A child is copied into its parent when it is added, so each node
// must be complete, with its own children, before that; later changes to the local variable would
// be lost.
std::vector<OsoWriteDesc> vehicle_demo_descs() {
    // Node numbers (depth first after the instance's root 0) match vehicle_table_demo.
    // Each body carries collision spheres within its box: what bullets hit and what a
    // robot must touch to get in (a model without them has no collision body at all).
    auto sphere = [](OsoWriteNode& n, float y, float z, float r) {
        OsoWriteShape s;
        s.kind = 2;
        s.sphere[0] = 0, s.sphere[1] = y, s.sphere[2] = z, s.sphere[3] = r;
        n.shapes.push_back(s);
    };
    OsoWriteNode pod = box("BODY", 3, 2, 3, 0);
    sphere(pod, 0, 0, 1.5f);
    pod.children.push_back(point("SEAT", 0, 1, 0));
    OsoWriteDesc pod_desc;
    pod_desc.name = "OSOVEH_POD";
    pod_desc.entries.push_back({0, {pod}, {"default0"}, {{1, 0, 1}}});

    // The car's nodes are unscaled (a node's scale reaches its children): each box is a leaf
    // of its own after the named nodes, so the seat, the gun and its muzzle stand in metres
    // where they are placed and the barrel points along its node's forward.
    OsoWriteNode car = point("BODY", 0, 0, 0);
    // Centres 2 apart with radius 1.7 overlap, so the body has no gaps from z -3.7 to 3.7. The
    // spheres reach up to 0.8 + 1.7 = 2.5.
    for (const float z : {-2.0f, 0.0f, 2.0f}) sphere(car, 0.8f, z, 1.7f);  // along its length
    car.children.push_back(point("SEAT0", 0, 1.2f, 1.0f));
    // The gun stands clear of the body's spheres: a muzzle inside them fires into its own car.
    OsoWriteNode base = point("GUNBASE", 0, 2.0f, -1.5f);
    OsoWriteNode yaw = point("GUNYAW", 0, 0.3f, 0);
    OsoWriteNode pitch = point("GUNPITCH", 0, 0.3f, 0);
    // Adding up the offsets, the muzzle stands at height 2 + 0.3 + 0.3 = 2.6 and z -1.5 + 2 = 0.5,
    // just above the spheres' top at 2.5. It goes in before the barrel box, because the order of
    // children decides that it is node 6.
    pitch.children.push_back(point("MUZZLE", 0, 0, 2));
    OsoWriteNode barrel = box("GUNPITCH_BOX", 0.3f, 0.3f, 2, 0);
    // Halfway to the muzzle at 2.
    barrel.pos[2] = 1;
    pitch.children.push_back(barrel);
    yaw.children.push_back(pitch);
    yaw.children.push_back(box("GUNYAW_BOX", 1, 0.6f, 1, 0));
    base.children.push_back(yaw);
    car.children.push_back(base);
    // Last among the children, so the boxes take numbers 7 to 9 and don't shift the named nodes.
    car.children.push_back(box("BODY_BOX", 3.4f, 1.6f, 6, 0.8f));
    OsoWriteDesc car_desc;
    // Named as a hovercraft so that its damage effect has its row.
    car_desc.name = "OSOVEH_HOVERCRAFT_B";
    OsoWriteEntry car_entry(0, {car}, {"default0"}, {{1, 0, 1}});
    // The gun's muzzle is preset slot 0 (the seat weapon's muzzles), its pitch node slot 4
    // (the muzzles' root).
    car_entry.index_table.assign(64, 0);
    // These are the same node numbers as in vehicle_table_demo; moving a node means changing both
    // places.
    car_entry.index_table[0] = 6, car_entry.index_table[4] = 5;
    car_desc.entries.push_back(std::move(car_entry));
    return {pod_desc, car_desc};
}

std::vector<uint8_t> vehicle_demo_models() { return oso_file_write(vehicle_demo_descs()); }

std::vector<uint8_t> vehicle_demo_file() {
    std::vector<OsoWriteDesc> descs = vehicle_demo_descs();
    // Appends to the list, so the pod and the car keep their places at the front.
    ctpt_demo_add_vehicle_file_models(descs);  // the repair pod and recon facility models
    return oso_file_write(descs);
}

