// Vehicle writer: `build` writes rom/vehicle.bin, the model side of the vehicle type
// table (type 0 a repair pod, type 2 a two-seat ground vehicle), and their box models
// rom/oso/oso_vehicle.bin: the pod's body with a seat node, the vehicle's body with the
// driver's seat and a gun on a base, yaw and pitch node with a muzzle.
#include <cstdio>

#include "model/robdata_write.h"
#include "objective/vehicle_table.h"
#include "romtool.h"
#include "romtool_io.h"

namespace fs = std::filesystem;

namespace {

OsoWriteNode box(const char* name, float sx, float sy, float sz, float y) {
    OsoWriteNode n;
    n.name = name;
    n.mesh = "props_demo_box";
    n.flags = 0x40;  // drawn as a mesh
    n.scale[0] = sx, n.scale[1] = sy, n.scale[2] = sz;
    n.pos[1] = y;
    return n;
}

OsoWriteNode point(const char* name, float x, float y, float z) {
    OsoWriteNode n;
    n.name = name;
    n.pos[0] = x, n.pos[1] = y, n.pos[2] = z;
    return n;
}

std::vector<uint8_t> demo_models() {
    // Node numbers (depth first) match vehicle_table_demo: pod BODY 0, SEAT 1;
    // car BODY 0, SEAT0 1, GUNBASE 2, GUNYAW 3, GUNPITCH 4, MUZZLE 5.
    OsoWriteNode pod = box("BODY", 3, 2, 3, 0);
    pod.children.push_back(point("SEAT", 0, 1, 0));
    OsoWriteDesc pod_desc;
    pod_desc.name = "OSOVEH_POD";
    pod_desc.entries.push_back({0, {pod}, {"default0"}, {{1, 0, 1}}});

    OsoWriteNode car = box("BODY", 3.4f, 1.6f, 6, 0.8f);
    car.children.push_back(point("SEAT0", 0, 1.2f, 1.0f));
    OsoWriteNode base = point("GUNBASE", 0, 1.6f, -1.5f);
    OsoWriteNode yaw = box("GUNYAW", 1, 0.6f, 1, 0.3f);
    OsoWriteNode pitch = box("GUNPITCH", 0.3f, 0.3f, 2, 0.3f);
    pitch.children.push_back(point("MUZZLE", 0, 0, 2));
    yaw.children.push_back(pitch);
    base.children.push_back(yaw);
    car.children.push_back(base);
    OsoWriteDesc car_desc;
    car_desc.name = "OSOVEH_CAR";
    car_desc.entries.push_back({0, {car}, {"default0"}, {{1, 0, 1}}});
    return oso_file_write({pod_desc, car_desc});
}

int write_vehicles(const fs::path& rom) {
    if (!romtool_write(rom / "vehicle.bin", vehicle_table_write(vehicle_table_demo()))) return 1;
    return romtool_write(rom / "oso" / "oso_vehicle.bin", demo_models()) ? 0 : 1;
}

}  // namespace

int vehicle_build(const fs::path&, const fs::path& rom) { return write_vehicles(rom); }

int vehicle_run(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: romtool vehicle OUT_ROM_DIR\n");
        return 2;
    }
    return write_vehicles(argv[1]);
}
