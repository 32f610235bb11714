// The vehicle type table's model side: rom/vehicle.bin (written by romtool from our own
// rows) names, per type, the body, sub-model, third and extra model ids, the sub-model's
// attach node, each seat's pitch, yaw, base and barrel node ids and each animated part's
// node id. The numeric blocks (motion, contact points, seats' weapons, sounds) are code.
// File layout (little-endian): "VHCL", version 1 (u16), row count (u16, at most 11);
// each row: type (u8, 0..10), seat count (u8, at most 16), part count (u8, at most 8),
// a zero byte, five u32 model words (body, sub-model, attach node, third, extra), four
// u32 node ids per seat, one u32 node id per part.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct VehicleModelRow {
    int type = 0;
    uint32_t body = 0, sub = 0, attach = 0, third = 0, extra = 0;
    std::vector<std::array<uint32_t, 4>> seats;  // pitch, yaw, base, barrel
    std::vector<uint32_t> parts;
};

bool vehicle_table_parse(const uint8_t* data, size_t size, std::vector<VehicleModelRow>& out, std::string& err);
std::vector<uint8_t> vehicle_table_write(const std::vector<VehicleModelRow>& rows);
// Applies the rows to the type blocks (the blocks' models and nodes are cleared first).
void vehicle_table_install(const std::vector<VehicleModelRow>& rows);
// rom/vehicle.bin, read once on the vehicle task's first opening; a missing or refused
// file leaves every type without models (logged).
void vehicle_table_load();
bool vehicle_table_loaded();
void vehicle_table_forget();  // the next opening reads the file again

// The demo rows romtool writes: type 0 a repair pod and type 2 a two-seat ground vehicle,
// box models of rom/oso/oso_vehicle.bin (file 6) whose nodes carry the seats and the gun.
std::vector<VehicleModelRow> vehicle_table_demo();
// Their models as a file image: box bodies, the pod with a seat node, the vehicle with the
// driver's seat and a gun (base, yaw, pitch, muzzle).
std::vector<uint8_t> vehicle_demo_models();
// The same models as descriptions (romtool adds other demo models to the file beside them).
struct OsoWriteDesc;
std::vector<OsoWriteDesc> vehicle_demo_descs();
// rom/oso/oso_vehicle.bin: the vehicles' models and, at their ids, the repair pod's and the
// recon facility's.
std::vector<uint8_t> vehicle_demo_file();
constexpr uint32_t kVehicleDemoPodModel = 6u << 20;
constexpr uint32_t kVehicleDemoCarModel = 6u << 20 | 1u << 8;
