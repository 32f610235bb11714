// The enemy links and their neutral answers.
#include "enemy/ene_links.h"

#include "player/player.h"

namespace {
EneLinks g_links;
}

void ene_set_links(const EneLinks& links) { g_links = links; }
const EneLinks& ene_links() { return g_links; }

uint32_t ene_now_ms() { return g_links.battle_clock_ms ? g_links.battle_clock_ms() : 0u; }

int ene_own_player() {
    const int id = get_local_player_index();
    return id >= 0 && id < 24 ? id : -1;
}

bool ene_send_now(AbstractNetForm& form) { return g_links.send_now ? g_links.send_now(form) : false; }

void ene_queue(AbstractNetForm& form) {
    if (g_links.queue) g_links.queue(form);
}

void ene_queue_as(AbstractNetForm& form, int player) {
    if (g_links.queue_as) g_links.queue_as(form, player);
}
