// The demo stage's content, for romtool and tests: its scene-data rows, its environment
// entries and stage records, and the layout records of its stage-object set (a door, a
// turret and a moving floor) and of its launchers (a catapult before each base), with the
// launchers' pad model. Stage 0 is the demo stage.
#pragma once
#include <cstdint>
#include <vector>

#include "model/robdata_write.h"
#include "stage/scene.h"
#include "stage/scnenv_data.h"

std::vector<ScnRow> scn_demo_rows();
void scnenv_demo(std::vector<ScnEnvEntry>& entries, std::vector<ScnEnvStageRecord>& stages);
std::vector<std::vector<uint8_t>> stgobj_demo_records();
// The demo stage's launchers (layout list word 2, 44 bytes each): one catapult in front of
// each base, facing the other base, in distance mode.
std::vector<std::vector<uint8_t>> stgobj_demo_launchers();
// The distance-mode launcher's pad (model 0x602000) into the shared scene-object file 6's
// descriptions, spare descriptions filling the gap before it.
void stgobj_demo_add_launcher_models(std::vector<OsoWriteDesc>& descs);
