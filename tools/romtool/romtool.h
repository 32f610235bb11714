// The writers of romtool. Each format's writer lives in its own file and adds a
// row to the table in writers.cpp.
#pragma once
#include <filesystem>
#include <vector>

struct RomWriter {
    const char* name;
    const char* help;
    // Builds this writer's part of the demo data set from data/ into rom/; 0 on success.
    int (*build)(const std::filesystem::path& data_dir, const std::filesystem::path& rom_dir);
    // Runs the writer by hand (argv[0] is the writer's name); 0 on success.
    int (*run)(int argc, char** argv);
};

// The table, ended by a row with a null name.
const RomWriter* romtool_writers();

struct OsoWriteDesc;
// The demo zako units' box models (descriptions 0x17..0x1B of rom/oso/oso_vehicle.bin,
// the scene-object file the zako models are looked up in), written over the file's spares.
void enemy_demo_add_zako_models(std::vector<OsoWriteDesc>& descs);

struct SprWriteBank;
// The demo stage's map bank (the map art's, its map picture drawn from the arena's blocks and pads).
SprWriteBank stage_map_bank();
