// Vehicle writer: `build` writes rom/vehicle.bin, the model side of the vehicle type
// table (type 0 a repair pod, type 2 a two-seat ground vehicle), and their box models
// rom/oso/oso_vehicle.bin: the pod's body with a seat node, the vehicle's body with the
// driver's seat and a gun on a base, yaw and pitch node with a muzzle; the same file holds
// the demo zako units' models (enemy_writer.cpp) and the demo stage's catapult pad.
#include <cstdio>

#include "model/robdata_write.h"
#include "objective/ctpt_art.h"
#include "objective/vehicle_table.h"
#include "romtool.h"
#include "stage/scene_demo.h"
#include "romtool_io.h"

namespace fs = std::filesystem;

namespace {

int write_vehicles(const fs::path& rom) {
    if (!romtool_write(rom / "vehicle.bin", vehicle_table_write(vehicle_table_demo()))) return 1;
    std::vector<OsoWriteDesc> descs = vehicle_demo_descs();
    ctpt_demo_add_vehicle_file_models(descs);  // the repair pod and recon facility models
    enemy_demo_add_zako_models(descs);
    stgobj_demo_add_launcher_models(descs);  // the demo stage's catapult pads
    return romtool_write(rom / "oso" / "oso_vehicle.bin", oso_file_write(descs)) ? 0 : 1;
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
