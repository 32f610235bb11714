// The real player records for callers' tests, with a stand-in in front of the few calls
// a suite still replaces: the records, local and master player and battle kind are the
// player module's own (emptied when the fake is made and when it goes); command-type
// calls are listed in `calls` for a test to inspect. Install with
// install_player_services(&fake) and uninstall with null.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "player/player_services_null.h"
#include "player/player_system.h"
#include "player/player_work.h"

class FakePlayerServices : public NullPlayerServices {
public:
    FakePlayerServices();
    ~FakePlayerServices() override;

    std::array<PlayerWork, kPlayerCount>& records;
    std::vector<std::string> calls;
    // robot[i] is record i's robot model.
    struct RobotOf {
        std::array<PlayerWork, kPlayerCount>& r;
        RobModel*& operator[](size_t i) { return r[i].robot_model; }
    } robot{records};

    int battle_kind() override { return player_system().battle_kind(); }

    bool send_game_in(PlayerId player) override;
    bool player_set_detected(PlayerId detector, PlayerId target, int slot, float seconds, bool strong,
                             bool notify) override;
    bool player_set_detected_by(bool notify, PlayerId target, PlayerId detector) override;
    void player_apply_damage(PlayerId target, float damage, float reaction, float extra, const DamageRecord& record,
                             const Vec3& pos, int part) override;

    // How many times a command-type call was made.
    int count(const std::string& name) const;

private:
    void clear();
    void note(const char* name, PlayerId a = 0, PlayerId b = 0);
};
