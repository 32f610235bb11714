// The enemy packet forms: what this cabinet sends (event requests and queries, spawn and
// retire notices, object re-requests) and the handlers of every received enemy form.
// Every field of a received form is checked before it is used.
#pragma once
#include "base/enemy_id_fields.h"

class AbstractNetForm;
struct EneEvent;

bool ene_send_term(const EneEvent& e);
bool ene_send_notify_spawned(EnemyId id, int player);
bool ene_send_notify_retired(int player, EnemyId id);
void ene_queue_object_request(int key, int object_number);
// The entry point of the network task's enemy hand-over; false when the form is not one
// of the enemy forms or is refused. Nothing happens outside co-operative battles.
bool ene_dispatch_form(AbstractNetForm& form);
// The success check of a finished event (appearances only can pass).
bool ene_event_success_check(const EneEvent& e);
// Wire codes of the event type: types 0..4 travel as 0, 1, 3, 4, 2.
int ene_type_to_wire(int type);
int ene_type_from_wire(int code);   // an unknown code reads as 0
int ene_server_takeover();
