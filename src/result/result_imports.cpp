// The results' imports: the real services.
#include "result/result_imports.h"

#include "base/imports_rows.h"
#include "core/gameflow.h"
#include "gamenet/net_session.h"
#include "score/event_sched.h"
#include "sound/sound.h"
#include "sound/stream.h"

namespace {

// The room's next-battle deadline: the end of the game server's result mode, which the game
// flow keeps from its status form (0 none: a room the venue does not list, or no status yet).
// The form's clock word is unsigned: kept as such, so a late battle clock is no "none".
int64_t next_battle_deadline() { return int64_t(uint32_t(game_flow().battle_end_time)); }
void leave_lobby() { net_leave_lobby(0, 0); }
bool voice_play(int32_t id) { return snd_play_voice(id, false, 0, 0); }

}  // namespace

const ResultImports& result_imports_defaults() {
    static const ResultImports t = {
        net_get_sync_time, next_battle_deadline, leave_lobby, voice_play, adx_get_voice_length,
        event_sched_eval_id, event_days_left_id,
    };
    return t;
}

ResultImports& result_imports() {
    static ResultImports t = result_imports_defaults();
    return t;
}

void result_imports_check(ImportsRows& r) {
    ResultImports& t = r.table("result", result_imports());
    const ResultImports& d = result_imports_defaults();
    r.row("sync_time", t.sync_time, d.sync_time);
    r.row("next_battle_deadline", t.next_battle_deadline, d.next_battle_deadline);
    r.row("leave_lobby", t.leave_lobby, d.leave_lobby);
    r.row("voice_play", t.voice_play, d.voice_play);
    r.row("voice_length", t.voice_length, d.voice_length);
    r.row("sched_eval", t.sched_eval, d.sched_eval);
    r.row("days_left", t.days_left, d.days_left);
}
