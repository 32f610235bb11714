// The special-id and team rules of the player records.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "model/avatar.h"
#include "player/player.h"
#include "player/player_system.h"
#include "player/player_work.h"
#include "support/test_players.h"

namespace {

constexpr int kLocal = 5;   // team 1
constexpr int kMaster = 6;  // team 0

// Records i get team i % 2; 5 is this cabinet's, 6 the master.
void arrange(int kind, bool with_local) {
    player_system().set_battle_kind(0);
    set_local_player(with_local ? kLocal : -1);
    for (int i = 0; i < kPlayerCount; ++i) player_set_team(i, i % 2);
    set_master_player(kMaster);
    player_system().set_battle_kind(kind);
}

struct IdRow {
    PlayerId id;
    bool with_local;
    int index;  // the record get_player_work gives, -1 none
    int team;   // get_player_team
};

const IdRow kIdRows[] = {
    {0, true, 0, 0},       {23, true, 23, 1},      {24, true, -1, -1},   {-1, true, -1, -1},
    {-2, true, kLocal, 1}, {-2, false, 0, 0},      {-3, true, kLocal, 1}, {-3, false, 0, 0},
    {-4, true, kMaster, 0}, {-5, true, kMaster, 0}, {-6, true, kMaster, 1}, {-11, true, -1, 0},
    {-12, true, -1, 1},    {-10, true, -1, -1},    {-32, true, -1, -1},   {-63, true, -1, -1},
    {-64, true, -1, -1},   {-1000, true, -1, -1},  {1000, true, -1, -1},
};

TEST(PlayerIds, RecordAndTeamOfEveryIdKind) {
    {
        TestPlayers players;
        for (const IdRow& r : kIdRows) {
            arrange(0, r.with_local);
            SCOPED_TRACE("id " + std::to_string(r.id) + (r.with_local ? " local" : ""));
            PlayerWork* w = get_player_work(r.id);
            PlayerWork* want = r.index < 0 ? nullptr : get_player_work(r.index);
            EXPECT_EQ(w, want);
            EXPECT_EQ(get_player_team(r.id), r.team);
        }
    }
}

TEST(PlayerIds, LocalAndMasterQuestions) {
    {
        TestPlayers players;
        arrange(0, true);
        EXPECT_EQ(get_local_player_index(), kLocal);
        EXPECT_TRUE(has_local_player());
        EXPECT_TRUE(is_local_player(-2));
        EXPECT_TRUE(is_local_player(kLocal));
        EXPECT_FALSE(is_local_player(-4));
        EXPECT_FALSE(is_local_player(kMaster));
        set_local_player(24);  // outside 0..23 clears
        EXPECT_FALSE(has_local_player());
        EXPECT_EQ(get_local_player_index(), 0);
        // The master ids ask whether this cabinet holds the master.
        EXPECT_FALSE(is_player_controlled_here(-4));
        set_local_player(kMaster);
        EXPECT_TRUE(is_player_controlled_here(-4));
    }
}

struct PairRow {
    PlayerId a, b;
    int kind;
    bool same, other;
};

const PairRow kPairRows[] = {
    {0, 2, 0, true, false},   {0, 1, 0, false, true},     {-2, 1, 0, true, false},  {-2, 0, 0, false, true},
    {-11, 0, 0, true, false}, {-12, 0, 0, false, true},   {-5, -6, 0, false, true}, {24, 24, 0, false, false},
    {-1, 0, 0, false, false}, {-32, -32, 0, false, false},
    // Solo battles: only the same record is a friend, every other record an opponent.
    {0, 2, kBattleKindSolo, false, true}, {3, 3, kBattleKindSolo, true, false}, {-2, kLocal, kBattleKindSolo, true, false},
    {0, 24, kBattleKindSolo, false, false},
};

TEST(PlayerIds, TeamRelationsIncludingSoloBattles) {
    {
        TestPlayers players;
        for (const PairRow& r : kPairRows) {
            arrange(r.kind, true);
            SCOPED_TRACE(std::to_string(r.a) + "," + std::to_string(r.b) + " kind " +
                         std::to_string(r.kind));
            EXPECT_EQ(is_same_team(r.a, r.b), r.same);
            EXPECT_EQ(is_other_team(r.a, r.b), r.other);
        }
    }
}

// Two place numbers answer as the id resolution does, for records without a team too.
TEST(PlayerIds, PlaceNumbersSameTeamAsTheResolution) {
    {
        TestPlayers players;
        for (int kind : {0, 2, 3, int(kBattleKindSolo)}) {
            arrange(kind, true);
            for (int i = 0; i < kPlayerCount; ++i) player_system().records()[size_t(i)].team = i % 3 - 1;
            PlayerIdContext ctx;
            ctx.battle_kind = kind;
            for (int a = 0; a < kPlayerCount; ++a)
                for (int b = 0; b < kPlayerCount; ++b)
                    ASSERT_EQ(is_same_team(a, b), resolve_same_team(a, b, ctx, player_system().records().data(), nullptr))
                        << a << "," << b << " kind " << kind;
        }
    }
}

TEST(PlayerIds, SoloBattleTeamsFollowTheOwnPlayer) {
    {
        TestPlayers players;
        arrange(kBattleKindSolo, true);
        EXPECT_EQ(player_set_team(kLocal, 1), 1);
        EXPECT_EQ(player_set_team(2, 0), 0);
        EXPECT_EQ(get_player_team(kLocal), 0);
        EXPECT_EQ(get_player_team(2), 1);
        EXPECT_EQ(get_player_team2(2), 2);
        EXPECT_EQ(player_set_team(24, 0), -1);
    }
}

TEST(PlayerIds, EnemySlots) {
    const struct {
        PlayerId id;
        int slot;
    } rows[] = {{-32, 0}, {-63, 31}, {-40, 8}, {-31, -1}, {-64, -1}, {-10, -1}, {0, -1}};
    for (const auto& r : rows) EXPECT_EQ(enemy_slot_of_id(r.id), r.slot) << r.id;
}

// A record an enemy unit drives shows that unit's pilot, never the pilot under its own index:
// none while the enemy side has no pilot ready. A pilot's key carries the player mark, so
// it never equals an enemy unit's pilot's (21..31) nor a screen's own small keys; -2 is
// this cabinet's pilot.
TEST(PlayerIds, AvatarKeysOfPilotsAndOfRecordsAnEnemyDrives) {
    TestPlayers players;
    players.records[21].enemy_id = -40;
    set_local_player(5);
    const struct {
        PlayerId id;
        int key;
    } rows[] = {{21, -1}, {20, avatar_player_key(20)}, {23, avatar_player_key(23)}, {0, avatar_player_key(0)},
                {-2, avatar_player_key(5)}, {-1, -1}, {24, 24}};
    for (const auto& r : rows) EXPECT_EQ(get_player_avatar_key(r.id), r.key) << r.id;
    for (int p = 0; p < kPlayerCount; ++p) {
        if (p != 21) {
            EXPECT_EQ(avatar_key_player(get_player_avatar_key(p)), p);
        }
    }
    for (int key = 0; key <= 32; ++key) EXPECT_EQ(avatar_key_player(key), -1) << key;
}

TEST(PlayerIds, AResetModuleHasEmptyRecordsAndNoPilot) {
    player_system().enter_local(3, false, 1, "pilot");
    set_master_player(3);
    player_reset();
    ASSERT_NE(get_player_work(0), nullptr);
    EXPECT_EQ(get_player_work(0)->state, 0);
    EXPECT_EQ(get_player_work(24), nullptr);
    EXPECT_FALSE(has_local_player());
    EXPECT_EQ(get_master_player(), -1);
    EXPECT_EQ(get_player_arms_slot_mask(0), 15u);
    for (int i = 0; i < kPlayerCount; ++i) {
        EXPECT_FALSE(is_player_present(i)) << i;
        EXPECT_FALSE(is_player_in_battle(i)) << i;
        EXPECT_FALSE(is_player_controlled_here(i)) << i;
    }
}

}  // namespace
