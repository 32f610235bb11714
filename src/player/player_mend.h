// Repair weapons' mends and a robot's own line of sight: what the player code answers the
// arms code (the repair gun's target) and the battle's observers (who mended whom).
#pragma once

#include "core/neighbour_types.h"
#include "base/mat.h"

// Who last mended a robot with a repair weapon, with which arms (-1: nobody yet), and how
// many such mends it has had since its cabinet's records were last emptied.
struct LastMend {
    int by = -1;
    int arms = -1;
    int count = 0;
};
LastMend player_last_mend(PlayerId id);
void player_mends_clear();

// The player robot a world segment meets first (a robot's own line of sight), past the
// owner's own robot and every movement body; `view` is the query's flag word. -1 none.
int player_find_on_line(PlayerId owner, int view, const Vec3& from, const Vec3& to, Vec3& out);
