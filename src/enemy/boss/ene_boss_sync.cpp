// NetForm_EneBoss: the master fills and sends it twice a second; every cabinet stores a
// received form and applies it in its next boss update. Every received field is checked
// before it is used: a state outside 0..9 or a value that is not a finite number refuses the
// form, as does a route progress outside 0..2 (the walker's cap); event keys outside 1..31
// read as 0 and a pending kind outside 0..5 reads as 0.
#include <cmath>
#include <cstring>

#include "base/bytes.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/boss/ene_boss_motion.h"
#include "enemy/ene_event.h"
#include "enemy/ene_links.h"
#include "netform/forms.h"

namespace {

// The score counts of one boss fight. The default values are all zero, so assigning a fresh
// Counts() clears the set, and the functions below copy the whole set in and out.
struct Counts {
    uint16_t kills[4] = {0, 0, 0, 0};
    uint8_t core_damage = 0, downs = 0;
};
Counts g_counts;

bool read_counts(Counts& c) {
    c = g_counts;
    return true;
}

void write_counts(const Counts& c) { g_counts = c; }

// Takes the first failed check as the logged reason. The progress test is written as a negated
// range because every comparison with NaN is false: a NaN progress therefore fails it as well,
// without a separate isfinite call.
bool form_ok(const NetForm_EneBoss& f) {
    const char* why = nullptr;
    if (f.stat < 0 || f.stat > 9) why = "state";
    else if (!std::isfinite(f.vital) || !std::isfinite(f.ap_ratio)) why = "value";
    else if (!(f.progress >= 0.0f && f.progress <= 2.0f)) why = "progress";
    if (!why) return true;
    log_print(LOG_SEV_DETAIL, "enemy: NetForm_EneBoss refused: %s (state %d)\n", why, int(f.stat));
    return false;
}

// Flag bits 0..3 and the HUD guide bits 11..14.
constexpr uint32_t kGuideShift = 11;

}  // namespace

// Saturates at 255, since one more would wrap the uint8_t back to 0 and lose the whole count.
void ene_boss_count_down() {
    Counts c;
    if (!read_counts(c)) return;
    if (c.downs < 255) ++c.downs;
    write_counts(c);
}

// Any of the three pointers may be null to skip that value; kills, when given, must have room for
// four entries.
bool ene_boss_score_counts(uint16_t kills[4], uint8_t* core_damage, uint8_t* downs) {
    Counts c;
    if (!read_counts(c)) return false;
    if (kills)
        for (int i = 0; i < 4; ++i) kills[i] = c.kills[i];
    if (core_damage) *core_damage = c.core_damage;
    if (downs) *downs = c.downs;
    return true;
}

// Replaces the whole set. A null kills writes four zeros; it does not keep the old kill counts.
void ene_boss_write_score_counts(const uint16_t kills[4], uint8_t core_damage, uint8_t downs) {
    Counts c;
    for (int i = 0; i < 4; ++i) c.kills[i] = kills ? kills[i] : 0;
    c.core_damage = core_damage;
    c.downs = downs;
    write_counts(c);
}

// Packs the counts into 16 bytes: kills as little-endian 16-bit values in bytes 0..7, core damage
// in byte 10, downs in byte 12, zero elsewhere. With kills[1] = 300, out[2] is 0x2C and out[3] is
// 0x01.
bool ene_boss_self_record(uint8_t out[16]) {
    uint16_t kills[4];
    uint8_t core = 0, downs = 0;
    if (!ene_boss_score_counts(kills, &core, &downs)) return false;
    for (int i = 0; i < 16; ++i) out[i] = 0;
    for (int i = 0; i < 4; ++i) bytes::put_u16le(out + 2 * i, kills[i]);
    out[10] = core;
    out[12] = downs;
    return true;
}

void ene_boss_counts_reset(int downs) {
    g_counts = Counts();
    // A new boss: none of its one-shot guide notices shown yet.
    ene_boss_set_guide_flags(ene_boss_guide_flags() & ~(0xFu << kGuideShift));
    // Set after the clear above, which would otherwise wipe it. A value that does not fit a byte
    // starts at 0.
    g_counts.downs = uint8_t(downs >= 0 && downs <= 255 ? downs : 0);
}

BossStatus* ene_boss_status() { return ene_boss() ? &ene_status_block() : nullptr; }

// The first four status bytes are the event keys, the next four their counts. A key above the
// maximum becomes 0 while its count is still taken.
void ene_boss_status_init(const BossSetup& s) {
    BossStatus& st = ene_status_block();
    for (int i = 0; i < 4; ++i) {
        st.keys[i] = s.status_bytes[i] <= ENE_EVENT_KEY_MAX ? s.status_bytes[i] : 0;
        st.counts[i] = s.status_bytes[4 + i];
    }
    st.ack_serial = s.status_word;
    st.down_count = s.status_tail;
    st.cost_reserve = 0;
    st.pending_kind = 0;
    st.alert = st.alert_near = 0;
    st.rush = false;
}

bool ene_boss_status_from_form(const NetForm_EneBoss& f) {
    if (!form_ok(f)) return false;
    BossStatus& st = ene_status_block();
    st.down_count = f.down_count;
    st.cost_reserve = f.cur_cost;
    st.ack_serial = f.latest_count;
    for (int i = 0; i < 4; ++i) {
        st.keys[i] = f.active_term[i] <= ENE_EVENT_KEY_MAX ? f.active_term[i] : 0;
        st.counts[i] = f.latest_objcnt[i];
    }
    return true;
}

// False does not mean that nothing changed: with no boss present, an accepted form has already
// updated the status block.
bool ene_boss_on_form(AbstractNetForm* form) {
    if (!form || form->kind() != NetForm_EneBoss::KIND) return false;
    const auto& f = static_cast<const NetForm_EneBoss&>(*form);
    // The status block is the manager's too: it follows the relay with or without a boss.
    if (!ene_boss_status_from_form(f)) return false;
    BossRecord* b = ene_boss();
    if (!b) return false;
    ene_boss_sync_store(*b, f);
    return true;
}

void ene_boss_sync_store(BossRecord& b, const NetForm_EneBoss& f) {
    if (!b.sync_form) return;
    *b.sync_form = f;
    b.flags |= BOSS_F_SYNC_RECEIVED;
    // The master's counts are the source of the form, so storing its own echo could undo a down
    // counted since sending. A cabinet with a negative own player keeps its counts too.
    if (ene_is_master() || ene_own_player() < 0) return;
    Counts c;
    for (int i = 0; i < 4; ++i) c.kills[i] = f.kill_enemy[i];
    c.core_damage = f.count_core_damage;
    c.downs = f.down_count;
    write_counts(c);
}

void ene_boss_sync_fill(const BossRecord& b, NetForm_EneBoss& f) {
    const BossStatus& st = ene_status_block();
    f.vital = b.vital;
    f.progress = b.motion ? float(b.motion->progress) : 0.0f;
    f.ap_ratio = b.damage_ratio;
    f.stat = b.state;
    // Layout: 0..3 guide, 4 alert, 5 near alert, 6..7 mortar mode, 8 rush, 9 jump owed, 10
    // subcores lost, 11..14 launcher slot mode, 15..18 pending kind. Alert with mortar mode 2
    // gives 0x90. ene_boss_sync_apply unpacks the same positions, so change both together.
    uint32_t flag = 0;
    const uint32_t guide = ene_boss_guide_flags();
    flag |= (guide >> kGuideShift) & 0xFu;
    if (st.alert) flag |= 1u << 4;
    if (st.alert_near) flag |= 1u << 5;
    flag |= uint32_t(b.mortar_mode & 3u) << 6;
    if (st.rush) flag |= 1u << 8;
    if (b.flags & BOSS_F_JUMP_OWED) flag |= 1u << 9;
    if (b.flags & BOSS_F_SUBCORES_LOST) flag |= 1u << 10;
    flag |= uint32_t(b.launcher_slot_mode & 0xFu) << 11;
    flag |= uint32_t(st.pending_kind & 0xF) << 15;
    f.flag = flag;
    Counts c;
    read_counts(c);
    for (int i = 0; i < 4; ++i) f.kill_enemy[i] = c.kills[i];
    f.count_core_damage = c.core_damage;
    f.down_count = c.downs;
    f.cur_cost = 0;
    f.latest_term = 0;
    f.latest_count = 0;
    for (int i = 0; i < 4; ++i) f.active_term[i] = 0;
    f.revbomb_ang = b.mortar_dir;
}

// The countdown is in frames: a send sets it to 30 and the same call already takes off the frame
// advance. At an advance of 1 the next form goes out 30 calls later, at 2 after 15.
void ene_boss_sync_send(BossRecord& b) {
    if (!(b.flags & BOSS_F_MASTER)) return;
    if (b.sync_countdown <= 0) {
        NetForm_EneBoss f;
        ene_boss_sync_fill(b, f);
        ene_queue(f);
        b.sync_countdown = int(60.0f * 0.5f);
    }
    if (b.sync_countdown >= 0) b.sync_countdown -= int(ene_frame_advance());
}

// The same content as a sent form, except that cur_cost carries the cost reserve, which
// ene_boss_sync_fill leaves at 0.
void ene_boss_sync_record(BossRecord& b, NetForm_EneBoss& out) {
    ene_boss_sync_fill(b, out);
    out.cur_cost = int8_t(ene_status_block().cost_reserve);
}

void ene_boss_sync_apply(BossRecord& b) {
    if (!b.sync_form) return;
    const NetForm_EneBoss& f = *b.sync_form;
    if (b.flags & BOSS_F_MASTER) return;   // the master's own echo changed only the status block
    BossStatus& st = ene_status_block();
    if (b.motion) ene::motion_receive_progress(*b.motion, f.progress);
    b.mortar_dir = f.revbomb_ang;
    b.damage_ratio = f.ap_ratio;
    b.vital = f.vital;
    st.alert = (f.flag >> 4) & 1u;
    st.alert_near = (f.flag >> 5) & 1u;
    st.rush = (f.flag >> 8) & 1u;
    // Only the received state is noted here; b.state itself is not switched.
    b.sync_stat = f.stat;
    // Clears both bits before setting them from the form, so a bit the master has dropped goes out
    // here too; the other flags keep their local values.
    b.flags = (b.flags & ~(BOSS_F_JUMP_OWED | BOSS_F_SUBCORES_LOST)) | (((f.flag >> 9) & 1u) ? BOSS_F_JUMP_OWED : 0u) |
              (((f.flag >> 10) & 1u) ? BOSS_F_SUBCORES_LOST : 0u);
    // Moves form bits 0..3 back up to guide bits 11..14 and leaves the remaining guide flags
    // alone.
    ene_boss_set_guide_flags((ene_boss_guide_flags() & ~(0xFu << kGuideShift)) | ((f.flag & 0xFu) << kGuideShift));
    b.mortar_mode = uint8_t((f.flag >> 6) & 3u);
    b.launcher_slot_mode = uint8_t((f.flag >> 11) & 0xFu);
    const int pending = int((f.flag >> 15) & 0xFu);
    st.pending_kind = pending <= 5 ? pending : 0;
}
