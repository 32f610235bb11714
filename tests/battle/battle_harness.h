// What the headless battles share (the in-process bots battle and the one over three
// cabinet processes): the demo data in the fixture's storage root, the battle stack's
// bring-up and tear-down, the cabinet's receiver of the rule and the result, and the
// set-up forms a cabinet sends.
#pragma once
#include <cstdint>
#include <memory>

#include "netform/forms.h"
#include "netform/receiver.h"
#include "model/colworld.h"
#include "support/fldcol_fixture.h"

class NetGameSetupImpl;

// What a cabinet receives of the battle: the game server's rule (taken into the battle
// set-up as the cabinet's game-setting screen takes it) and its result form at the end.
struct ResultWatch : ReceiverIF {
    ResultWatch() : ReceiverIF(0) {}
    bool on_GameRule(NetSource, NetForm_GameRule& f) override;
    bool on_GameResult(NetSource, NetForm_GameResult& f) override;
    bool rule_seen = false;
    bool seen = false;
    NetForm_GameResult result;
};

// The demo stage's ground under the robots, in a storage root holding romtool's movement
// data, the bots' navigation and scripts, the control points, the customise items (the
// robots' arms come from them), the enemies and a string table.
class BattleHarness : public FldFixture {
protected:
    ColWorld world;
    NetGameSetupImpl* setup_ = nullptr;
    std::unique_ptr<ResultWatch> watch_;

    void SetUp() override;
    // The scene-object files too (the zako units' models and their hit bodies among them).
    void copy_scene_objects();

    // The battle stack after the wiring: the tables, the demo motion data and sequences, the control
    // points (seeded), the bots' scripts in the battle's order of the demo states, the
    // robots' pools on the demo ground. Fatal failures stop it (HasFatalFailure()).
    void bring_up(uint32_t seed);
    // The game setting's receivers, once the network task is open.
    void open_setup();
    // The same in reverse, after the tasks are closed.
    void release();
};

// The rule a cabinet sets the battle up with: the kind, its places and bots on the demo
// stage, the set-up's core damages.
NetForm_GameRule battle_rule(int kind, int places, int bots);
// The option: the battle's time, no team chosen, no start interval, the room's end and
// team-difference limits.
NetForm_GameOption battle_option(int seconds);
// The stage information as the wiring fills it, from this cabinet's pilot; false when
// there is none to send.
bool fill_stage_info(NetForm_StageInfo& si);
