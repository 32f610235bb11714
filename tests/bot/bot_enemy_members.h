// One group of enemy members as the battle's current group table, for the bots' enemy links:
// `link(m)` names member m. The table goes with the scope.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "enemy/ene_data.h"
#include "enemy/ene_id.h"

class TestEnemyMembers {
public:
    // Members as {unit, type, state, variant}; type 0 and state 0 make a ready member.
    explicit TestEnemyMembers(std::vector<EneGroupMember> members = {}) { set(std::move(members)); }
    ~TestEnemyMembers() { ene_set_current_group_table(nullptr); }
    TestEnemyMembers(const TestEnemyMembers&) = delete;
    TestEnemyMembers& operator=(const TestEnemyMembers&) = delete;
    void set(std::vector<EneGroupMember> members) {
        EneGroup g;
        g.members = std::move(members);
        table_.groups = {g};
        ene_set_current_group_table(&table_);
    }
    static int32_t link(int member) { return ene_make_id(0, 1, 1, 0, 0, member); }

private:
    EneGroupTable table_;
};
