// The demo stage's content, for romtool and tests: its scene-data rows, its environment
// entries and stage records, and the layout records of its stage-object set (a door, a
// turret and a moving floor). Stage 0 is the demo stage.
#pragma once
#include <cstdint>
#include <vector>

#include "stage/scene.h"
#include "stage/scnenv_data.h"

std::vector<ScnRow> scn_demo_rows();
void scnenv_demo(std::vector<ScnEnvEntry>& entries, std::vector<ScnEnvStageRecord>& stages);
std::vector<std::vector<uint8_t>> stgobj_demo_records();
