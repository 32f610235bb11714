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
// The Aether field's objects (rom/oso/oso_aether.bin, file 55: the sprinkler, crystal,
// eruption, crystal rise, gate and gate field at 0..5), the customise chips' models
// (rom/oso/oso_chip.bin, file 33: 0..9) and the bullets' file (file 5: the demo arms' shots
// are effects, so it holds one spare; the program loads it with the common files).
std::vector<uint8_t> aether_demo_models();
std::vector<uint8_t> chip_demo_models();
std::vector<uint8_t> bullet_demo_models();
