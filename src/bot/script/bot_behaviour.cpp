// The behaviour library's null answers, and the library the bots' imports name.
#include "bot/script/bot_behaviour.h"

#include "bot/bot_imports.h"

namespace {

// Maps routine ids to names and neutral answers, and hands out the behaviour library held by the
// bots' imports. The names expand from the same BOT_ROUTINES list as the enum, so an id indexes
// its own name.
const char* const kNames[] = {
#define BOT_ROUTINE_NAME(n) #n,
    BOT_ROUTINES(BOT_ROUTINE_NAME)
#undef BOT_ROUTINE_NAME
};

}  // namespace

double BotBehaviour::call(BotRoutine r, const BotCall&) { return bot_routine_null_answer(r); }

const char* bot_routine_name(BotRoutine r) {
    // A negative id, COUNT or anything above it gives "?" instead of indexing past the table.
    const int i = int(r);
    return i >= 0 && i < int(BotRoutine::COUNT) ? kNames[i] : "?";
}

double bot_routine_null_answer(BotRoutine r) {
    switch (r) {
    case BotRoutine::OBJECT_RIDING_CATAPULT:
    case BotRoutine::OBJECT_HANGING_LIFT:
    case BotRoutine::Q_PLAYER_STATE:
    case BotRoutine::Q_MARKER_INDEX: return -1.0;
    case BotRoutine::Q_BOSS_CORE_RATIO:
    case BotRoutine::Q_ARMS_UNIT_BULLETS:
    case BotRoutine::Q_TIME_SCALE: return 1.0;
    case BotRoutine::Q_FRAME_RATE: return 60.0;
    // The product is 599940.
    case BotRoutine::Q_TIME_LEFT: return 9999.0 * 60.0;
    default: return 0.0;
    }
}

BotBehaviour& bot_behaviour() { return bot_imports().behaviour(); }
