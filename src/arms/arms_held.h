// Whether the arms task still holds a unit: owners that may outlive the task (items,
// vehicles) ask before handing a unit back, since the task's exit frees its units with it.
#pragma once

struct ArmsUnit;

bool arms_unit_held(const ArmsUnit* unit);
