// Our own demo models of the stage objectives: the common scene-object file (points,
// cores, rings, burst) and the repair pod and recon facility added to the vehicles' file.
// Written by romtool and installed by the tests.
#pragma once
#include <cstdint>
#include <vector>

struct OsoWriteDesc;

std::vector<uint8_t> ctpt_demo_models();  // rom/oso/oso_cmn.bin (file 3)
// Pads the vehicles' file descriptions and puts the pod (0x600200) and the facility
// (0x602300) at their indices.
void ctpt_demo_add_vehicle_file_models(std::vector<OsoWriteDesc>& descs);
