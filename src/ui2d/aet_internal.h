// Shared between the playback and the drawing of layout objects.
#pragma once
#include "ui2d/aet_obj.h"

// The node of a layer by name: inside the selected layer when there is one, else anywhere.
AetNode* aet_obj_find_node(AetObj* obj, const char* name);
