/*
 * Answers the strike query from writable fields and counts noted calls by exact name.
 */
#include "fake_hud_services.h"

int FakeHudServices::hud_strike_point(Vec3& out) {
    // For an answer other than 1, out keeps the caller's value.
    if (strike_answer == 1) out = strike_point;
    return strike_answer;
}

int FakeHudServices::count(const std::string& name) const {
    int n = 0;
    for (const Call& c : calls) n += c.name == name;
    return n;
}
