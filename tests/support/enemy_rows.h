// Enemy data with the same stage row for every stage, so a test need not know which stage
// the code under test asks for; the data goes again at the end of the scope.
#pragma once
#include "enemy/ene_data.h"

class ScopedEnemyRows {
public:
    explicit ScopedEnemyRows(const EneStageRow& row = EneStageRow{}) { set(row); }
    ~ScopedEnemyRows() { ene_data_unload(); }
    ScopedEnemyRows(const ScopedEnemyRows&) = delete;
    ScopedEnemyRows& operator=(const ScopedEnemyRows&) = delete;
    void set(const EneStageRow& row) {
        EneData d;
        for (int s = 0; s <= ENE_STAGE_MAX; ++s) {
            d.stages.push_back(row);
            d.stages.back().stage = s;
        }
        ene_data_install(&d);
    }
};
