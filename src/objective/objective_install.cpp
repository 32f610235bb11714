// Start-up: the objectives' imports from the cut-scene player.
#include "attract/autoscene.h"
#include "objective/objective_imports.h"

void objective_install() { objective_imports().objects_visible = autoscene_objects_visible; }
