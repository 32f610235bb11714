// The field equipment services: the null answers with bad arguments (and the same rows
// against the real services), the real item answers, and the weapon code's item links.
#include "arms/arms_kinds.h"
#include "fake_field_equipment_services.h"
#include "field/field_equipment_services.h"
#include "field/field_services_adapters.h"
#include "field_fixture.h"

namespace {

// Runs the same bad-argument rows against whichever implementation it is given, so the null and
// real services must agree on what "nothing there" looks like. The caller must not have placed
// anything in the field first. SCOPED_TRACE puts `which` into each failure message, since the rows
// are shared between runs.
void expect_absent_answers(FieldEquipmentServices& s, const char* which) {
    SCOPED_TRACE(which);
    Handle h;
    Vec3 v{}, r{};
    FieldItemIter it;
    MachineInfo mi;
    EXPECT_EQ(s.machine_of_player(24), -1);
    EXPECT_EQ(s.machine_type_class(-1), 3);
    EXPECT_FALSE(s.machine_find(-1, h));
    EXPECT_FALSE(s.machine_get_position(h, v, r));
    EXPECT_EQ(s.machine_get_rider(-1, 0), -1);
    EXPECT_FALSE(s.machine_get_info(-1, mi));
    EXPECT_FALSE(s.item_find(-1, h));
    EXPECT_EQ(s.item_owner_player(-1), -1);
    // The owner mask 0 selects nobody, so the iterator never starts; the next two rows then ask
    // for a step and a position from that unstarted iterator.
    EXPECT_FALSE(s.item_iter_begin(it, -1, 0));
    EXPECT_FALSE(s.item_iter_next(it));
    EXPECT_FALSE(s.item_get_position(it, v));
    EXPECT_EQ(s.item_count(24, 5), 0);
    EXPECT_EQ(s.item_count_of(-1, 160), 0);
    // Kinds run 0..159, so 160 is the first index past the table.
    EXPECT_EQ(s.item_kind_row(160), nullptr);
    EXPECT_EQ(s.item_kind_row(-1), nullptr);
    EXPECT_EQ(s.item_kind_of_arms(1011), -1);
    EXPECT_FALSE(s.item_trigger(0, 0, -1, -1));
    EXPECT_FALSE(s.item_hit_test(HitProbe{}, -1, 1.0f));
    EXPECT_EQ(s.item_get_class(-1), -1);
    EXPECT_FALSE(s.marker_find(-1, h));
    EXPECT_EQ(s.marker_find_index(-1), -1);
    TargetQuery q;
    target_query_init(q);
    EXPECT_EQ(q.limit, 10);
    TargetHit th;
    EXPECT_FALSE(s.target_search(q, Mat4{}, th));
}

TEST(FieldServices, AbsentAnswersOfTheNullAndRealServices) {
    NullFieldEquipmentServices null;
    expect_absent_answers(null, "null");
    // With rows installed, a null row for kind 160 can't be put down to an empty table.
    item_table_install(item_table_demo(0));
    expect_absent_answers(field_equipment_services_real(), "real, no item task");
    item_table_clear();
    EXPECT_EQ(&field_equipment_services(), &field_equipment_services());
    FakeFieldEquipmentServices fake;
    install_field_equipment_services(&fake);
    EXPECT_EQ(&field_equipment_services(), &fake);
    // The fake is a local that the services refer to by address, so it is uninstalled before it
    // goes out of scope.
    install_field_equipment_services(nullptr);
    EXPECT_NE(&field_equipment_services(), &fake);
}

TEST_F(ItemFixture, RealServicesAnswerForItems) {
    FieldEquipmentServices& s = field_equipment_services_real();
    expect_absent_answers(s, "real, bad arguments");
    ItemCreate c;
    c.owner = 3;
    c.kind = 1;
    c.position = {1, 2, 3};
    const Key k = s.item_create(c);
    ASSERT_NE(k, -1);
    Handle h;
    EXPECT_TRUE(s.item_find(k, h));
    EXPECT_EQ(s.item_owner_player(k), 3);
    EXPECT_EQ(s.item_count_of(3, 1), 1);
    EXPECT_EQ(s.item_count(3, 60), 1);
    EXPECT_EQ(s.item_kind_limit(1), 5);
    // A kind past the table gets the limit of the last kind, 159, not an error value.
    EXPECT_EQ(s.item_kind_limit(999), item_def_limit(159));
    ASSERT_NE(s.item_kind_row(116), nullptr);
    EXPECT_EQ(s.item_kind_row(116)->arms_id, 703);
    FieldItemIter it;
    // The mask has one bit per owner: 1 << 3 matches the item of player 3, while 1 << 4 below
    // finds none. Starting already lands on the first item, so with one item the following step
    // reports the end.
    ASSERT_TRUE(s.item_iter_begin(it, -1, 1u << 3));
    EXPECT_EQ(it.current, k);
    Vec3 p{};
    EXPECT_TRUE(s.item_get_position(it, p));
    EXPECT_EQ(p.y, 2.0f);
    EXPECT_FALSE(s.item_iter_next(it));
    EXPECT_FALSE(s.item_iter_begin(it, -1, 1u << 4));
}

TEST_F(ItemFixture, TheWeaponCodesItemRequestsPlaceCountAndTrim) {
    ArmsItemCreate c{};
    c.handle = ITEM_KEY_NONE;
    c.owner = 0;
    c.kind = 0;  // ammunition pack, limit 3
    c.direction = {0, 0, 1};
    uint32_t first = ITEM_KEY_NONE;
    for (int i = 0; i < 4; ++i) {
        const uint32_t k = item_place_for_arms(c);
        ASSERT_NE(k, ITEM_KEY_NONE);
        if (i == 0) first = k;
        frame();
        // On the fourth pass the argument is 3 + 1 = 4, and three items must remain, with the
        // oldest one gone.
        item_enforce_limit(0, 0, item_def_limit(0) + 1);
    }
    frame();
    EXPECT_EQ(item_count_def(0, 0), 3);
    EXPECT_FALSE(item_exists(first));
    // Remote explosives of the owner go off on the trigger arms' call.
    c.kind = 4;
    const uint32_t bomb = item_place_for_arms(c);
    // No frame runs between placing and triggering, so the state is set by hand.
    item_get(bomb)->state = 1;
    item_trigger_owner_kinds(0, 0x80000004u);
    frame();
    EXPECT_FALSE(item_exists(bomb));
}

}  // namespace
