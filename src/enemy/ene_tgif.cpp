/*
 * Each call rebuilds the whole description from its defaults, and sets a new entry only when
 * updating the target's existing one fails.
 */
#include "enemy/ene_tgif.h"

#include "hud/tgif.h"

void ene_tgif_entry(int kind, EnemyId id, int team, float life, uint32_t bits, bool remove) {
    if (!tgif_running()) return;
    if (remove) {
        tgif_clear_target(kind, int32_t(id));
        return;
    }
    TargetInfoDesc d;
    tgif_desc_init(&d);
    d.team = team;
    d.life = life;
    d.item_sprite = -1;
    d.display_flags = bits;
    if (!tgif_update_target(&d, kind, int32_t(id))) tgif_set_target(kind, int32_t(id), &d);
}
