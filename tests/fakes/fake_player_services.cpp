#include "fake_player_services.h"

#include <algorithm>
#include <string>

#include "player/player.h"

namespace {
int g_alive = 0;  // a stand-in made inside a test keeps the records its fixture wrote
}

FakePlayerServices::FakePlayerServices() : records(player_system().records()) {
    if (g_alive++ == 0) clear();
}
FakePlayerServices::~FakePlayerServices() {
    if (--g_alive == 0) clear();
}

// The controller, model and arms unit a test hangs on a record are the test's own: they
// are let go, not released with the record.
void FakePlayerServices::clear() {
    install_player_services(nullptr);
    for (PlayerWork& w : records) {
        w.robctrl = nullptr;
        w.robot_model = nullptr;
        w.arms_unit = nullptr;
    }
    player_reset();
}

bool FakePlayerServices::send_game_in(PlayerId player) {
    note("send_game_in", player);
    return true;
}

bool FakePlayerServices::player_set_detected(PlayerId detector, PlayerId target, int, float, bool, bool) {
    note("player_set_detected", detector, target);
    return get_player_work(target) != nullptr;
}

bool FakePlayerServices::player_set_detected_by(bool, PlayerId target, PlayerId detector) {
    note("player_set_detected_by", target, detector);
    return get_player_work(target) != nullptr;
}

void FakePlayerServices::player_apply_damage(PlayerId target, float damage, float, float, const DamageRecord&,
                                             const Vec3&, int) {
    note("player_apply_damage", target);
    if (PlayerWork* w = get_player_work(target)) w->life -= damage;
}

int FakePlayerServices::count(const std::string& name) const {
    return int(std::count_if(calls.begin(), calls.end(),
                             [&](const std::string& c) { return c.compare(0, name.size() + 1, name + "(") == 0; }));
}

void FakePlayerServices::note(const char* name, PlayerId a, PlayerId b) {
    calls.push_back(std::string(name) + "(" + std::to_string(a) + "," + std::to_string(b) + ")");
}
