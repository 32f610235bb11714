#include "fake_field_links.h"

#include <cstdio>

namespace {
FakeFieldLinks* g_fake = nullptr;

void note(const char* what, uint32_t a, int b = 0) {
    if (!g_fake) return;
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s %08x %d", what, unsigned(a), b);
    g_fake->calls.emplace_back(buf);
}
}  // namespace

FakeFieldLinks::FakeFieldLinks() : previous_(field_links()) {
    g_fake = this;
    FieldLinks l;
    l.death_effect = [](uint32_t, int locator, const Vec3&) { note("death", uint32_t(locator)); };
    l.queued_form = [](const AbstractNetForm& f, int player) {
        if (g_fake) g_fake->sent.push_back({std::unique_ptr<AbstractNetForm>(net_form_clone(f)), player});
    };
    field_set_links(l);
}

FakeFieldLinks::~FakeFieldLinks() {
    field_set_links(previous_);
    g_fake = nullptr;
}

int FakeFieldLinks::count(const std::string& prefix) const {
    int n = 0;
    for (const std::string& c : calls)
        if (c.compare(0, prefix.size(), prefix) == 0) ++n;
    return n;
}

