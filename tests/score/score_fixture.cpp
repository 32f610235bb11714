#include "score_fixture.h"

#include <cstring>

#include "core/gameflow.h"
#include "hud/feed.h"
#include "hud/msg_comm.h"
#include "player/player_work.h"
#include "score/score_tables.h"
#include "sound/kit.h"
#include "sound/snd_state.h"
#include "sound/sound.h"

ScoreCalls& score_calls() {
    static ScoreCalls c;
    return c;
}

std::vector<NoticeCall> ScoreCalls::notices() const {
    std::vector<NoticeCall> out;
    HudFeedWork& f = hud_feed_work();
    for (int k = 0; k < 3; ++k) {
        const NoticeRecord& r = f.ring[(f.write_index + k) % 3];
        if (!r.fresh) continue;
        NoticeCall n{r.kind, "", r.player, r.value, r.flags};
        const int at = msglog_find(&f.logs[FEED_LOG_NOTICE], r.line_id);
        if (at >= 0) n.text = f.logs[FEED_LOG_NOTICE].lines[at].text;
        // The medal awards the check after each event posts are the medal conditions' own
        // (tests/field, tests/battle): these are the score events' notices.
        if (n.text.find("勲章【") != std::string::npos) continue;
        out.push_back(n);
    }
    return out;
}

bool ScoreCalls::noticed(const char* text) const {
    for (const NoticeCall& n : notices())
        if (n.text.find(text) != std::string::npos) return true;
    return false;
}

int ScoreCalls::last_sound() const {
    const SoundRequest* n = snd_last_request();
    return n ? int(n->cue) : -1;
}

void ScoreCalls::clear() {
    hud_feed_reset();
    snd_setup_core(true);
}

namespace {

// Sheet 1 of the cue layer holds every cue scoring asks for.
void load_cues() {
    std::vector<CueData> se;
    for (uint16_t i = 0; i < 600; ++i) {
        CueData c;
        c.index = i;
        c.channels = 1;
        c.rate = 48000;
        c.pcm.assign(480, 0);
        se.push_back(std::move(c));
    }
    kit_sheet_set(1, std::move(se));
}

}  // namespace

void ScoreTest::SetUp() {
    load_cues();
    // The HUD's score notices go to its notice feed.
    score_calls().clear();
    set_local_player(0);
    for (int i = 0; i < 4; ++i) {
        players.records[size_t(i)].team = i < 2 ? 0 : 1;
        players.records[size_t(i)].team2 = players.records[size_t(i)].team;
    }
    players.records[0].flags |= pflag::HERE | pflag::OWN;
    players.records[1].flags |= pflag::HERE;
    players.set_present(0xF);
    game_flow().play_type = 1;  // a normal play: the score task reads it at its start
    score_env() = ScoreEnv();
    score_task_init();
    setup_records();
}

void ScoreTest::setup_records() {
    for (int i = 0; i < kPlayerCount; ++i) score_record_setup(i);
    score_calls().clear();
}

void ScoreTest::TearDown() {
    score_task_exit();
    score_env() = ScoreEnv();
    game_flow().play_type = 0;
    score_static_tables_reset(false);
    snd_teardown_core();
    for (int s = 0; s < KIT_SHEET_SLOTS; ++s) kit_sheet_clear(s);
}
