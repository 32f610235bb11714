#include "score_fixture.h"

#include "player/player_services.h"
#include "player/player_work.h"
#include "score/score_tables.h"

ScoreCalls& score_calls() {
    static ScoreCalls c;
    return c;
}

namespace {

void on_notice(int kind, int, int player, int value, uint32_t flags) {
    score_calls().notices.push_back({kind, "", player, value, flags});
}
void on_text(const char* text, int player, int, int, int value, uint32_t flags) {
    score_calls().notices.push_back({-1, text ? text : "", player, value, flags});
}
void on_sound(int cue) { score_calls().sounds.push_back(cue); }
void on_message(int message, int, int) { score_calls().messages.push_back(message); }
void on_error(uint32_t bits) { score_calls().error_flags.push_back(bits); }
bool on_arise(int player, int kind, int subject, int object, int) {
    score_calls().arise.push_back({player, kind, subject, object});
    return true;
}
uint32_t fixed_clock() { return 1000000; }

}  // namespace

void ScoreTest::SetUp() {
    score_calls().clear();
    players.ctx.local_index = 0;
    for (int i = 0; i < 4; ++i) {
        players.records[size_t(i)].team = i < 2 ? 0 : 1;
        players.records[size_t(i)].team2 = players.records[size_t(i)].team;
    }
    players.records[0].flags |= pflag::HERE | pflag::OWN;
    players.records[1].flags |= pflag::HERE;
    install_player_services(&players);
    score_env() = ScoreEnv();
    ScoreLinks l;
    l.score_notice = on_notice;
    l.hud_post_notice = on_text;
    l.sound = on_sound;
    l.comm_send_message = on_message;
    l.app_error_flags = on_error;
    l.send_arise_event = on_arise;
    l.usec_clock = fixed_clock;
    score_set_links(l);
    score_task_init();
    setup_records();
}

void ScoreTest::setup_records() {
    for (int i = 0; i < kPlayerCount; ++i) score_record_setup(i);
    score_calls().clear();
}

void ScoreTest::TearDown() {
    score_task_exit();
    score_set_links(ScoreLinks());
    score_env() = ScoreEnv();
    score_static_tables_reset(false);
    install_player_services(nullptr);
}
