// The effect services: the installed one, the null one and the real one over the effect
// manager. The effect classes that the spawns create are not built yet: the real spawns
// give 0 or null (effects off for that class) while the manager, locators and particles
// answer for real.
#include "effect/effect_services.h"

#include "effect/effect_manager.h"
#include "effect/effect_services_null.h"
#include "effect/locator.h"

namespace {
EffectServices* g_installed = nullptr;

class RealEffectServices : public NullEffectServices {
public:
    bool efc_available() override { return effect_manager != nullptr; }
    int locator_create(EfcLocatorCallback cb, int instance, int node) override {
        LocatorTriple t;
        t.callback = cb;
        t.first = uint32_t(instance);
        t.second = uint32_t(node);
        return ::locator_create(t);
    }
    const Mat4& efc_object_matrix(EffectRef e, int n) override {
        const Effect* fx = effect_from_id(e);
        if (!fx) return locator_identity();
        return locator_get_matrix(fx->locator, n < 0 ? 0 : n > 5 ? 5 : n);
    }
    void effect_kill(EffectRef& e) override { effect_kill_ref(&e); }
};
}  // namespace

const Mat4& NullEffectServices::efc_object_matrix(EffectRef, int) { return locator_identity(); }

EffectServices& effect_services_null() {
    static NullEffectServices s;
    return s;
}
EffectServices& effect_services_real() {
    static RealEffectServices s;
    return s;
}
EffectServices& effect_services() { return g_installed ? *g_installed : effect_services_null(); }
void install_effect_services(EffectServices* s) { g_installed = s; }
