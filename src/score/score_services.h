// What other subsystems use of scoring: one interface, a null version (the answers of
// "the score task is absent") and the real one the start-up installs. Callers use
// score_services().x(...); tests install FakeScoreServices (tests/fakes).
#pragma once
#include <cstdint>

using PlayerId = int;

// The score events that the player code names through one call.
enum class ScoreKind : int {
    kill, kill_item, kill_knife, kill_bombard, kill_machine, kill_machine_vehicle, kill_close, kill_reqarms,
    kill_marker, kill_machine_boarding, kill_reqarms_equipped, kill_enemy, suicide, disturbance,
    kill_assist, kill_friend, kill_support, assist_kind0, assist_kind1, reversal_assist, fire_friend,
    conquer, conquer_exclusive, conquer_thwarted, defense, backattack_thwarted, backattack_thwarted_ex,
    stalemate_broken_bonus, detector,
    ammo_recharge, driver_support, driver_bonus, revive, revive_plant, repair,
    barrier_damage, field_damage,
    count_
};
constexpr int kScoreKindCount = int(ScoreKind::count_);

// A remote player's totals from its player form.
struct ScorePoints {
    int support = 0, conquer = 0, battle = 0, kill = 0, downed = 0;
};
// A remote player's extension values.
struct ScoreExt {
    int aether = 0;
    int32_t kind_sums[6] = {};
    int transferred = 0;
    int rate = 100;
};

class ScoreServices {
public:
    virtual ~ScoreServices() = default;
    virtual int event_sched_find_active(uint32_t mask, int n, uint32_t category_mask) = 0;
    virtual void score_set_player_points(PlayerId player, const ScorePoints& points) = 0;
    virtual void score_set_player_ext(PlayerId player, const ScoreExt& ext) = 0;
    virtual void score_count_destroy_event(PlayerId player, uint32_t cause, int devolved, int gained) = 0;
    // One score event: a and b are the member's arguments after the player, in order.
    virtual void count_score(ScoreKind kind, PlayerId player, int a = 0, int b = 0) = 0;
    virtual void count_score_team_aether(PlayerId player, int devolved) = 0;
    virtual void count_score_distance(PlayerId player, float distance, bool home) = 0;
    virtual void score_prepare_stalemate() = 0;
    virtual bool score_check(PlayerId player) = 0;
    virtual int rank_sprite(int rank) = 0;              // rank clamped to 0..45
    virtual int difficulty_sprite(int difficulty) = 0;  // clamped to 0..3
};

class NullScoreServices : public ScoreServices {
public:
    int event_sched_find_active(uint32_t, int, uint32_t) override { return 0; }
    void score_set_player_points(PlayerId, const ScorePoints&) override {}
    void score_set_player_ext(PlayerId, const ScoreExt&) override {}
    void score_count_destroy_event(PlayerId, uint32_t, int, int) override {}
    void count_score(ScoreKind, PlayerId, int, int) override {}
    void count_score_team_aether(PlayerId, int) override {}
    void count_score_distance(PlayerId, float, bool) override {}
    void score_prepare_stalemate() override {}
    bool score_check(PlayerId) override { return false; }
    int rank_sprite(int) override { return 0; }
    int difficulty_sprite(int) override { return 0; }
};

ScoreServices& score_services();                // never null
void install_score_services(ScoreServices* s);  // start-up; null restores the null one
ScoreServices& score_services_null();
ScoreServices& score_services_real();
