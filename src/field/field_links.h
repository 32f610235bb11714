// What the field equipment still calls through links: the items' destruction effect (the
// effect locators are not bound yet) and an observer of the forms it queues. Every entry
// may be null: nothing happens. Nothing installs them at start-up; tests install fakes
// (tests/fakes/fake_field_links.h). Messages, scores, blasts, sounds and the enemies'
// target list are plain calls.
#pragma once
#include <cstdint>

#include "base/mat.h"

class AbstractNetForm;

struct FieldLinks {
    // Effects: the destruction locator on the model (646 or 51).
    void (*death_effect)(uint32_t model, int locator, const Vec3& pos) = nullptr;
    // Sees every form the field code queues, with the player id it goes on (tests).
    void (*queued_form)(const AbstractNetForm& form, int player_id) = nullptr;
};

void field_set_links(const FieldLinks& links);
const FieldLinks& field_links();
