// The transfer at an open gate (battle kind 6): a robot simulated here that carries Aether
// and stands inside an open transfer gate hands it over to its team, a little every fifth of
// a second; the game server adds each hand-over to the team's points of the current gate
// (NetForm_TeamAether kind 0) and banks them when the gate closes.
#include <algorithm>

#include "core/gamerule.h"
#include "objective/aether.h"
#include "objective/objective_internal.h"
#include "player/player.h"
#include "score/score.h"

using namespace objective_detail;

namespace {

// One transfer base (10 Aether at the lowest level) a second inside the gate, reported to the
// server every 12 frames.
constexpr float kFractionPerFrame = 1.0f / 60.0f;
constexpr float kReportFrames = 12.0f;

bool inside_open_gate(const AetherManager& m, int id) {
    Vec3 pos;
    if (!get_player_position(id, pos)) return false;
    for (const AetherObj* g : m.lists[AETHER_GATE])
        if (g->is_active() && g->contains_point(pos)) return true;
    return false;
}

}  // namespace

int aether_transfer_step(AetherManager& m) {
    if (battle_kind() != kBattleKindTeamAether) return 0;
    int sent = 0;
    for (int id = 0; id < 24; ++id) {
        float& frames = m.transfer_frames[id];
        ScoreRecord* s = score_record(id);
        const int team = get_player_team(id);
        if (!s || s->aether <= 0 || (team != 0 && team != 1) || !is_player_present(id) ||
            !is_player_controlled_here(id) || !is_player_on_field(id) || is_player_down(id) || !inside_open_gate(m, id)) {
            frames = 0;
            continue;
        }
        s->transfer_fraction += m.frame_step * kFractionPerFrame;
        frames += m.frame_step;
        if (frames < kReportFrames) continue;
        frames = 0;
        int transferred = 0;
        score_aether_event(id, 10, 0, 0, nullptr, nullptr, &transferred, nullptr);
        if (transferred <= 0) continue;
        NetForm_TeamAether f;
        f.kind_ = 0;
        f.current_gate = 0;
        f.gate_bonus = 0;
        f.point[0] = f.point[1] = 0;
        f.point[team] = int16_t(std::min(transferred, 9999));
        send_form(f, id);
        ++sent;
    }
    return sent;
}
