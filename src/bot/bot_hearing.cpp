// What the bots simulated here hear of the communication messages: comm_notify_bots of
// hud/msg_comm.h, answered by the bots. A message to a player reaches that player's bot; a
// message to the team or to everybody (when it is audible) reaches every such bot of the
// sender's team or every one, but the sender's own and this cabinet's pilot's.
#include "bot/bot_knowledge.h"
#include "hud/msg_comm.h"
#include "hud/msg_db.h"
#include "player/player.h"

namespace {
bool is_player_slot(int p) { return p >= 0 && p < 24; }
bool bot_here(int p) { return is_player_slot(p) && is_player_bot(p) && is_player_controlled_here(p); }
}  // namespace

void comm_notify_bots(int addressee, int32_t message, int sender, int value) {
    if (addressee < 0 && !comm_message_audible(message, sender)) return;
    const int row = msgdb_chat_row(message);
    if (is_player_slot(addressee)) {
        if (bot_here(addressee)) bot_chat_receive(addressee, row, sender, value, 0);
        return;
    }
    if (addressee != COMM_TO_TEAM && addressee != COMM_TO_ALL) return;
    const int local = has_local_player() ? get_local_player_index() : -1;
    for (int p = 0; p < 24; ++p) {
        if (p == sender || p == local || !bot_here(p)) continue;
        if (addressee == COMM_TO_TEAM && !is_same_team(p, sender)) continue;
        bot_chat_receive(p, row, sender, value, 1);
    }
}
