// The table of romtool's writers.
#include <cstdio>
#include <fstream>

#include "romtool.h"

// Each writer has a pair of functions declared here by hand. The build form takes the data folder,
// then the rom folder; the run form takes a command line whose operands start at argv[1]. Both
// return an exit status, 0 for success. A definition must have external linkage and the same
// parameter types, or the table below fails to link. A new writer needs its pair here and a row in
// kWriters.
int pfa_build(const std::filesystem::path&, const std::filesystem::path&);
int pfa_run(int, char**);
int dbhd_build(const std::filesystem::path&, const std::filesystem::path&);
int dbhd_run(int, char**);
// The build form succeeds without writing when data/strtbl is absent. If table5.txt is missing or
// empty, it also reads data/arms/arms.txt for the weapons' names, so a weapon renamed there
// changes rom/string.bin too.
int strtbl_build(const std::filesystem::path&, const std::filesystem::path&);
int strtbl_run(int, char**);
// The two forms differ in output: the build form ignores the data folder and writes both the plain
// and the gzip set, while the run form writes one file, gzipped if its second operand is gz.
int texset_build(const std::filesystem::path&, const std::filesystem::path&);
int texset_run(int, char**);
int fld_build(const std::filesystem::path&, const std::filesystem::path&);
int fld_run(int, char**);
int fit_build(const std::filesystem::path&, const std::filesystem::path&);
int fit_run(int, char**);
// The table lists this pair as 2d; the functions need another name because a C++ identifier cannot
// begin with a digit.
int spr2d_build(const std::filesystem::path&, const std::filesystem::path&);
int spr2d_run(int, char**);
int motion_build(const std::filesystem::path&, const std::filesystem::path&);
int motion_run(int, char**);
int objset_build(const std::filesystem::path&, const std::filesystem::path&);
int objset_run(int, char**);
int shader_build(const std::filesystem::path&, const std::filesystem::path&);
int shader_run(int, char**);
int sound_build(const std::filesystem::path&, const std::filesystem::path&);
int sound_run(int, char**);
int card_build(const std::filesystem::path&, const std::filesystem::path&);
int card_run(int, char**);
int nickname_build(const std::filesystem::path&, const std::filesystem::path&);
int nickname_run(int, char**);
int light_efc_build(const std::filesystem::path&, const std::filesystem::path&);
int light_efc_run(int, char**);
// Both forms end in the same parser, but the run form takes the text file itself, at any path,
// where the build form looks for stg/stg.txt under the data folder.
int stage_build(const std::filesystem::path&, const std::filesystem::path&);
int stage_run(int, char**);
int scene_build(const std::filesystem::path&, const std::filesystem::path&);
int scene_run(int, char**);
int movectrl_build(const std::filesystem::path&, const std::filesystem::path&);
int movectrl_run(int, char**);
int robot_build(const std::filesystem::path&, const std::filesystem::path&);
int robot_run(int, char**);
int portrait_build(const std::filesystem::path&, const std::filesystem::path&);
int portrait_run(int, char**);
int particle_build(const std::filesystem::path&, const std::filesystem::path&);
int particle_run(int, char**);
int navi_build(const std::filesystem::path&, const std::filesystem::path&);
int navi_run(int, char**);
int item_build(const std::filesystem::path&, const std::filesystem::path&);
int item_run(int, char**);
int medal_build(const std::filesystem::path&, const std::filesystem::path&);
int medal_run(int, char**);
int ctpt_build(const std::filesystem::path&, const std::filesystem::path&);
int ctpt_run(int, char**);
int enemy_build(const std::filesystem::path&, const std::filesystem::path&);
int enemy_run(int, char**);
int cstm_build(const std::filesystem::path&, const std::filesystem::path&);
int cstm_run(int, char**);
// The build form takes nothing from the data folder. The models of the zako units and the catapult
// pads go into this writer's oso_vehicle.bin, so a change to them calls for a new run of vehicle.
int vehicle_build(const std::filesystem::path&, const std::filesystem::path&);
int vehicle_run(int, char**);
int as_build(const std::filesystem::path&, const std::filesystem::path&);
int as_run(int, char**);
int bot_build(const std::filesystem::path&, const std::filesystem::path&);
int bot_run(int, char**);

namespace {
// Marks the data set with where it came from, so a reader can tell demo data.
int build_readme(const std::filesystem::path&, const std::filesystem::path& rom) {
    // Opening replaces an earlier README.txt but does not create folders: rom must exist by now,
    // or the stream fails and the function returns 1.
    std::ofstream out(rom / "README.txt");
    out << "Demo data set written by romtool from data/. No original game data.\n";
    // The stream's state covers a failed open as well, since text sent to a stream that did not
    // open leaves it failed.
    return out ? 0 : 1;
}

// A row holds the writer's name, its description, the build function and the run function, in that
// order. The run entry may be null, as for readme, which has no command-line form, so a caller has
// to test it before the call. The row of nulls at the end marks where the table stops; new rows go
// above it. In the row named as, adjacent string literals join into one description, so a comma
// between them would shift the fields after it.
const RomWriter kWriters[] = {
    {"readme", "writes rom/README.txt", build_readme, nullptr},
    {"pfa", "packs .pfa archives (raw, deflate and gzip members)", pfa_build, pfa_run},
    {"dbhd", "writes DBHD name dictionaries (hashed or bucketed)", dbhd_build, dbhd_run},
    {"strtbl", "writes rom/string.bin from data/strtbl/", strtbl_build, strtbl_run},
    {"texset", "writes the demo texture sets rom/texture/demo.txs and demo_gz.txs", texset_build, texset_run},
    {"fld", "writes rom/fld/ collision files and flddb.bin from data/fld/", fld_build, fld_run},
    {"fit", "writes the demo outline fonts rom/fit/*.fit from data/fit/", fit_build, fit_run},
    {"2d", "writes the demo sprite banks, sprdb.bin and layout banks (rom/2d/) and rom/layout.bin", spr2d_build, spr2d_run},
    {"motion", "writes rom/motion/ skeletons, motion sets and heads from data/motion/", motion_build, motion_run},
    {"objset", "writes rom/objset/ demo object sets, objset.bin, objdb.bin and texdb.bin from data/objset/", objset_build,
     objset_run},
    {"shader", "writes rom/shader.pfa, the programs of the shader families", shader_build, shader_run},
    {"sound", "writes the demo cue sheets, music, voice archive, voice table and movie", sound_build, sound_run},
    {"card", "writes the demo cards and a server-parameter record into rom/card/", card_build, card_run},
    {"nickname", "writes rom/nickname.bin from data/nickname/parts.txt", nickname_build, nickname_run},
    {"light_efc", "writes rom/light_efc.bin, the demo light-effect definitions, from data/light_efc/", light_efc_build,
     light_efc_run},
    {"stage", "writes the demo stage sets rom/stg/stg_*.bin from data/stg/", stage_build, stage_run},
    {"scene", "writes the demo stage's scene data rom/scene_data.bin and environment rom/scnenv_data.bin", scene_build,
     scene_run},
    {"movectrl", "writes rom/arms.bin from data/arms/, rom/rob_param.bin and rom/seqmot.bin", movectrl_build,
     movectrl_run},
    {"robot", "writes the demo robot data rom/rob_data.bin and the demo scene objects under rom/oso/", robot_build,
     robot_run},
    {"particle", "writes rom/efc_particle.bin, the demo particle definitions (generated)", particle_build,
     particle_run},
    {"navi", "writes the demo navigation files rom/bot/navi_*.nav (mesh, circle and text forms)", navi_build,
     navi_run},
    {"portrait", "writes the demo avatar data rom/avatar_data.bin, rom/emblem.bin and their sprite banks (50, 94)",
     portrait_build, portrait_run},
    {"item", "writes rom/item.bin, the item definitions and behaviour kinds (generated)", item_build, item_run},
    {"ctpt", "writes rom/ctpt.bin and rom/oso/oso_{cmn,aether,chip,bullet}.bin, the demo stage's control points, plants, recon facilities, Aether objects, the chips and their models (generated)", ctpt_build, ctpt_run},
    {"enemy", "writes rom/enemy.bin and rom/oso/oso_enemy.bin, the demo stage's enemy data and the boss models (generated)", enemy_build, enemy_run},
    {"cstm", "writes rom/cstm_item.bin, the demo customise item table (generated)", cstm_build, cstm_run},
    {"vehicle", "writes rom/vehicle.bin and rom/oso/oso_vehicle.bin, the demo vehicle types and the zako models (generated)", vehicle_build,
     vehicle_run},
    {"as", "writes the demo cut-scenes rom/as/as_test.bin and as_test2.bin, the demo robot parts "
           "rom/robot_parts_data.bin and the demo ranking answers rom/ranking/*.bin (generated)",
     as_build, as_run},
    {"bot", "writes rom/bot/bot_data.bin, the demo action scripts and planner tables (generated)", bot_build, bot_run},
    {"medal", "writes rom/medal.bin, the medal conditions, and rom/happening.bin, the demo drop points (generated)",
     medal_build, medal_run},
    {nullptr, nullptr, nullptr, nullptr},
};
}  // namespace

// The pointer comes without a count, so a caller walks the rows until it meets the one with a null
// name. The table has static storage: the pointer stays valid for the whole run and must not be
// freed.
const RomWriter* romtool_writers() { return kWriters; }
