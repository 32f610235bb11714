// The objectives' received forms and their take-over seeding (objective.h).
#include "objective/objective.h"

#include "netform/forms.h"
#include "objective/aether.h"
#include "objective/ctpt.h"
#include "objective/ctpt_data.h"
#include "objective/plant.h"
#include "objective/stage_info.h"

// One handler can serve several kinds: seven reach plant_on_form and three reach aether_on_form,
// which must tell them apart again. A new kind needs its own case here, or it falls to the default
// and is dropped.
void objective_on_form(AbstractNetForm& form) {
    switch (form.kind()) {
    case NetForm_ConquestObject::KIND: stage_info_on_conquest_form(form); return;
    case NetForm_ControlPoint::KIND: ctpt_on_control_point_form(form); return;
    case NetForm_RepairPlant::KIND:
    case NetForm_SetPlant::KIND:
    case NetForm_DamagePlant::KIND:
    case NetForm_UpdatePlant::KIND:
    case NetForm_PlantStatus::KIND:
    case NetForm_ActivatePlant::KIND:
    case NetForm_RepairEvent::KIND: plant_on_form(form); return;
    case NetForm_AetherCoin::KIND:
    case NetForm_TouchAetherCoin::KIND:
    case NetForm_TeamAether::KIND: aether_on_form(form); return;
    default: return;  // damage reports and laser forms are the server's
    }
}

// Both tasks close before the stage definitions go, so neither closing step runs against an
// emptied definition set.
void objective_reset() {
    ctpt_task_close();
    stage_info_task_close();
    ctpt_data_clear();
}

void objective_hand_control_points_to_server() {
    stage_info_send_situation();
    stage_info_send_conquest();
    ctpt_send_control_points();
}

// A single call covers the plants, unlike the control points' three ordered sends.
void objective_hand_plants_to_server() { plant_send_status(); }

void objective_hand_field_objects_to_server() { aether_send_situation(); }
