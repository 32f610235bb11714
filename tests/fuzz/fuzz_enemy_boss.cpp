// Fuzz target for the NetForm_EneBoss handler: a run of boss forms built field by field
// from untrusted bytes, each received by a cabinet that is the enemy master or a replica
// (a control byte says which), followed by an enemy-task frame (manager, then boss).
// Input: repeated [control u8][form fields in form order, 42 bytes little-endian].
// Control: bit 0 this cabinet is the master; bits 1..3 frames after the form, minus one.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/mat.h"
#include "core/gameflow.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/boss/ene_boss_motion.h"
#include "enemy/ene_data.h"
#include "enemy/ene_director.h"
#include "enemy/ene_event.h"
#include "enemy/ene_forms.h"
#include "enemy/ene_links.h"
#include "enemy/enemy_imports.h"
#include "enemy/ene_manager.h"
#include "netform/forms.h"
#include "player/player.h"

namespace {

uint32_t g_now = 0;
int g_master = 0;

class Motion : public ene::EneBossMotion {
public:
    bool pose_at(Mat4& out, float p) override {
        mat_identity(out);
        out.m[11] = -100.0f * p;
        return true;
    }
    void setup() override {}
    void update(int mode, bool authority, double speed) override {
        ene::motion_progress_step(*this, mode, authority, speed, 1.0, 1.0);
        ene::motion_advance(*this);
    }
    void release() override {}
    void draw() override {}
    void debug_print() override {}
    bool hit_test(const Vec3&) override { return false; }
    bool hit_test_margin(const Vec3&, float) override { return false; }
    bool can_jump() override { return true; }
};

struct Reader {
    const uint8_t* p;
    uint32_t u32() {
        const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        p += 4;
        return v;
    }
    uint16_t u16() {
        const uint16_t v = uint16_t(p[0] | p[1] << 8);
        p += 2;
        return v;
    }
    uint8_t u8() { return *p++; }
    float f32() {
        const uint32_t v = u32();
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
};
constexpr size_t kRecord = 1 + 42;   // the control byte and the form's fields

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    game_flow().play_type = 7;
    ene_param_init();
    EnemyImports& l = enemy_imports();
    l.send_now = [](AbstractNetForm&) { return true; };
    l.queue = [](AbstractNetForm&) {};
    l.battle_clock_ms = [] { return g_now; };
    l.own_spid = [] { return 0x10u; };
    set_local_player(0);
    set_master_player(g_master);
    l.make_boss_motion = [](int) -> ene::EneBossMotion* { return new Motion(); };
    ene_set_frame_advance_override(30.0f);
    g_now = 100000;
    ene_manager_end();
    ene_manager_begin(nullptr);
    BossSetup setup;
    setup.kind = 1;
    ene_boss_create_and_setup(setup);
    // A battle under way: the opening finished and the main phase running, so the state
    // machine and the director have events to decide from.
    NetForm_EneTerm opening;
    opening.term = 1;
    opening.kind_ = 1;
    opening.start = g_now - 60000;
    opening.time = 30;
    opening.flag = 1 | 8 | 16;
    opening.finished = g_now - 30000;
    ene_dispatch_form(opening);
    NetForm_EneTerm main_phase;
    main_phase.term = 2;
    main_phase.kind_ = 2;
    main_phase.start = g_now - 10000;
    main_phase.flag = 1;
    ene_dispatch_form(main_phase);
    size_t at = 0;
    int forms = 0;
    while (at + kRecord <= size && forms < 64) {
        const uint8_t control = data[at];
        Reader r{data + at + 1};
        at += kRecord;
        ++forms;
        NetForm_EneBoss f;
        f.vital = r.f32();
        f.progress = r.f32();
        f.ap_ratio = r.f32();
        f.stat = int32_t(r.u32());
        f.flag = r.u32();
        for (uint16_t& k : f.kill_enemy) k = r.u16();
        f.count_core_damage = r.u8();
        f.down_count = r.u8();
        f.cur_cost = int8_t(r.u8());
        f.latest_term = r.u8();
        f.latest_count = r.u8();
        for (uint8_t& k : f.active_term) k = r.u8();
        for (uint8_t& k : f.latest_objcnt) k = r.u8();
        f.revbomb_ang = r.u8();
        g_master = (control & 1) ? 0 : 9;
        set_master_player(g_master);
        ene_dispatch_form(f);
        const int frames = 1 + (control >> 1 & 7);
        for (int i = 0; i < frames; ++i) {
            g_now += 500;
            ene_manager_update();
            if (BossRecord* b = ene_boss()) ene_boss_update(*b);
        }
    }
    // Whatever arrived, the boss's values stay within their bounds.
    const BossRecord* b = ene_boss();
    if (!b || b->state < 0 || b->state > 9 || !std::isfinite(b->vital) || !std::isfinite(b->damage_ratio)) std::abort();
    if (b->motion && (!std::isfinite(b->motion->local_progress) || b->motion->local_progress > 1.0)) std::abort();
    const BossStatus& st = ene_status_block();
    for (uint8_t k : st.keys)
        if (k > ENE_EVENT_KEY_MAX) std::abort();
    if (st.pending_kind < 0 || st.pending_kind > 5) std::abort();
    const auto* list = ene_event_list();
    if (!list || list->size() > size_t(ENE_EVENT_KEY_MAX)) std::abort();
    ene_boss_task_exit();
    return 0;
}
