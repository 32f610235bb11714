/*
 * Routes queue_form through a free function that reaches the living fake through a global.
 */
#include "fake_field_links.h"

namespace {
FakeFieldLinks* g_fake = nullptr;
void (*g_real)(AbstractNetForm&, int) = nullptr;  // the queue under every fake

void record(AbstractNetForm& f, int player) {
    if (g_fake) g_fake->sent.push_back({std::unique_ptr<AbstractNetForm>(net_form_clone(f)), player});
    if (g_real) g_real(f, player);
}
}  // namespace

FakeFieldLinks::FakeFieldLinks() : previous_(field_imports().queue_form) {
    // When a fake is already installed the entry is record itself; taking that as g_real would
    // make record call itself without end.
    if (previous_ != record) g_real = previous_;
    g_fake = this;
    field_imports().queue_form = record;
}

FakeFieldLinks::~FakeFieldLinks() {
    field_imports().queue_form = previous_;
    g_fake = nullptr;
}
