#include "battle/battle_harness.h"
#include "support/test_paths.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "arms/armstable.h"
#include "base/mtxstack.h"
#include "base/task.h"
#include "bot/lifecycle.h"
#include "bot/script/bot_data.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "battle/gameforms.h"
#include "core/gamerule.h"
#include "objective/stage_info.h"
#include "core/strtbl.h"
#include "customize/cstm_table.h"
#include "enemy/ene_manager.h"
#include "enemy/lifecycle.h"
#include "gamenet/game_setup.h"
#include "gamenet/lifecycle.h"
#include "gamenet/net_session.h"
#include "model/robact.h"
#include "model/robbody.h"
#include "model/motdata.h"
#include "movectrl/robctrl.h"
#include "movectrl/robmove.h"
#include "movectrl/robparam.h"
#include "movectrl/seqmot.h"
#include "objective/ctpt_data.h"
#include "objective/ctpt_query.h"
#include "objective/vehicle.h"
#include "player/player_system.h"
#include "effect/shockwave.h"

bool ResultWatch::on_GameRule(NetSource, NetForm_GameRule& f) {
    if (!rule_seen) rule_seen = true, apply_battle_form(f);
    return false;
}

bool ResultWatch::on_GameResult(NetSource, NetForm_GameResult& f) {
    if (!seen) seen = true, result = f;
    return false;
}

namespace {

void copy_folder(const std::string& from, const std::string& to) {
    std::filesystem::create_directories(to);
    for (const auto& e : std::filesystem::directory_iterator(from))
        std::filesystem::copy_file(e.path(), to + e.path().filename().string(),
                                   std::filesystem::copy_options::overwrite_existing);
}

}  // namespace

void BattleHarness::SetUp() {
    FldFixture::SetUp();
    demo_body(0);
    demo_body(2);  // the perimeter walls
    const std::string cmd = test_romtool() + " movectrl " + dir + "/opt/rom " + test_source_dir() +
                            "/data/arms/arms.txt >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string rom = test_binary_dir() + "/rom/";
    for (const char* to : {"/opt/rom/", "/rom/"}) {
        copy_folder(rom + "bot", dir + to + "bot/");
        for (const char* file : {"ctpt.bin", "cstm_item.bin", "enemy.bin"})
            std::filesystem::copy_file(rom + file, dir + to + file, std::filesystem::copy_options::overwrite_existing);
    }
    const std::vector<uint8_t> b = strtbl_write({{"title"}});
    std::ofstream out(dir + "/opt/rom/string.bin", std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

void BattleHarness::copy_scene_objects() {
    for (const char* to : {"/opt/rom/oso/", "/rom/oso/"}) copy_folder(test_binary_dir() + "/rom/oso", dir + to);
}

void BattleHarness::bring_up(uint32_t seed) {
    task_system_init();
    shockwave_task_open();  // as start-up opens it: the blasts that hurt robots
    game_flow_reset();  // as start-up: the flow's rule is the battle set-up's, which the game server fills
    setup_clear();  // as each battle's set-up: no earlier battle's result (it ends the counting)
    ASSERT_TRUE(strtbl_load_at_startup());
    arms_table_load();
    ASSERT_TRUE(cstm_table_init());
    robparam_load();
    enemy_table_init();
    load_enemy_data();  // the co-op battle's enemies
    {
        // The demo motion sequences and motion data, as the program loads them.
        const std::string rom = test_binary_dir() + "/rom/";
        for (const char* to : {"/opt/rom/", "/rom/"}) {
            copy_folder(rom + "motion", dir + to + "motion/");
            std::filesystem::copy_file(rom + "seqmot.bin", dir + to + "seqmot.bin", std::filesystem::copy_options::overwrite_existing);
        }
        motion_data_load();
        ASSERT_TRUE(seqmot_load());
    }
    ctpt_data_clear();  // read again from this run's rom/ctpt.bin when the control points open
    ctpt_seed_random(seed);
    vehicle_types_reset();  // rom/vehicle.bin is read once a process: this run's file, not an earlier run's lack of one
    bot_scripts_load();  // bot_data.bin with the project's own scripts, as start-up loads it
    // These battles are scenes of the fight (a thrower, a dash, a vehicle's rider, each kind's
    // rule): the demo profile's snipers (role 2) would walk off to their sniping points, so
    // here every role but the supporters' takes the fighters' set. The snipers are shown by
    // the program's own battles (the battle report's lift and kinds tests).
    BotData fighters = bot_data();
    for (BotDataProfile& p : fighters.profiles)
        for (int level = 0; level < BOT_PROFILE_LEVELS; ++level)
            for (int half : {0, 32})
                if (p[size_t(half + 2 * 8 + level)] == 2) p[size_t(half + 2 * 8 + level)] = 0;
    bot_data_install(std::move(fighters));
    robctrl_set_frame_time(1.0f, 1);
    mtx_init();
    motion_bodies_init();
    rob_act_pool_init();
    colworld_attach(&world);
    player_system().reset_all();
}

void BattleHarness::open_setup() {
    net_reset_game_setup(setup_);
    watch_ = std::make_unique<ResultWatch>();
}

void BattleHarness::release() {
    net_free_game_setup(setup_);
    watch_.reset();
    player_system().reset_all();
    rob_act_pool_free();
    arms_table_clear();
    cstm_table_release();
    seqmot_unload();
    enemy_data_free();
    ctpt_data_clear();
    robparam_release();
    robparam_setup();
    strtbl_free();
    robctrl_set_frame_time(0.0f, 1);
    colworld_attach(nullptr);
}

NetForm_GameRule battle_rule(int kind, int places, int bots) {
    NetForm_GameRule r;
    GameRuleRecord defaults;
    game_rule_init(&defaults);  // the core damages of the set-up's rule
    r.cp_conquest_damage = defaults.cp_conquest_damage;
    r.cp_player_damage_ratio = defaults.cp_player_damage_ratio;
    r.battle_kind = int8_t(kind);
    r.max_player = int8_t(places);
    r.max_client = int8_t(places);
    r.max_bot = int8_t(bots);
    r.map_sel_mode = 0;
    r.stage = 3;
    for (uint8_t& s : r.stages) s = 0xFF;
    return r;
}

NetForm_GameOption battle_option(int seconds) {
    NetForm_GameOption opt;
    opt.normal_time = int16_t(seconds);
    opt.team = -1;
    opt.start_intvl = 0;
    opt.num_cli_diff_end_room = 3;
    opt.max_cli_team_diff = 1;
    return opt;
}

bool fill_stage_info(NetForm_StageInfo& si) {
    si.clear();
    si.hdr_flag = kNetFlagReliable;
    si.pid = int8_t(net_get_my_player_id());
    return stage_info_fill_form(si);
}
