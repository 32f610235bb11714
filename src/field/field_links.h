// What the field equipment still calls through links: the items' destruction effect, the
// enemies' target list and its detection, and an observer of the forms it queues. Every
// entry may be null: nothing happens and the neutral answer is taken. Nothing installs
// them at start-up yet; tests install fakes (tests/fakes/fake_field_links.h). Messages,
// scores, blasts and sounds are plain calls.
#pragma once
#include <cstdint>

#include "base/mat.h"

class AbstractNetForm;



// An entry of the enemies' target list: handle, position, life, whether active, its entry
// type (1 boss, 4 enemy object) and its enemy attribute.
struct FieldEnemyTarget {
    uint32_t handle = 0xFFFFFFFFu;
    Vec3 pos{0, 0, 0};
    float life = 0;
    bool active = false;
    int type = 0;
    int attr = 0;
};

struct FieldLinks {
    // Effects: the destruction locator on the model (646 or 51).
    void (*death_effect)(uint32_t model, int locator, const Vec3& pos) = nullptr;
    // The enemies' target list for the items' target search (null: no enemies).
    int (*enemy_targets)(FieldEnemyTarget* out, int max) = nullptr;
    // An enemy of that list found by a player's sensor, for a time (null: nothing).
    void (*enemy_set_detected)(uint32_t handle, int player, float seconds) = nullptr;
    // Sees every form the field code queues, with the player id it goes on (tests).
    void (*queued_form)(const AbstractNetForm& form, int player_id) = nullptr;
};

void field_set_links(const FieldLinks& links);
const FieldLinks& field_links();
