// What the plant files share: the task's work block and the per-plant steps.
#pragma once
#include <list>

#include "objective/plant.h"

struct PlantTaskWork {
    int32_t reserved = 0;
    std::list<PlantRecord>* list = nullptr;
    int32_t count = 0;
    int32_t created = 0;
};

namespace plant_detail {
PlantTaskWork* work();
PlantRecord* create(PlantTaskWork& w, int32_t key);  // null at the table's limit
PlantRecord* get_or_create(int32_t key);
void flush_damage(PlantRecord& p);
void report_repair(PlantRecord& p);
void send_state_report(PlantRecord& p);
void note_change(PlantRecord& p);  // a result applied here: a state report is owed
int frames_elapsed();
}  // namespace plant_detail
