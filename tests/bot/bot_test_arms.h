// The arms table in the bots' tests: blank records of a ranged class (class 1) with the
// values a test sets on the ids it names, installed until the helper goes.
#pragma once
#include "arms/armstable.h"

struct BotTestArms {
    ArmsTableImage img;
    BotTestArms() {
        img.records.assign(ARMS_COUNT, arms_record_blank());
        img.alts.assign(ARMS_ALT_COUNT, arms_record_blank());
        for (ArmsRecord& r : img.records) r.arms_class = 1;
        arms_table_install(img);
    }
    ~BotTestArms() { arms_table_clear(); }
    BotTestArms(const BotTestArms&) = delete;
    BotTestArms& operator=(const BotTestArms&) = delete;
    // A record to change; install() makes the changes the table's.
    ArmsRecord& operator[](int id) { return img.records[size_t(id)]; }
    void install() { arms_table_install(img); }
};
