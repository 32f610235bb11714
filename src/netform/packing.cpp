// Packed values of the lobby, plant, machine and situation forms.
#include "netform/packing.h"

#include <cmath>
#include <cstring>

namespace {

// Truncation toward zero of a float that may come from anywhere: NaN gives 0 and
// values beyond int32 saturate (a float-to-int conversion out of range is
// undefined).
int32_t trunc_i32(float y) {
    // NaN compares false with both bounds below, so without this test it would reach the cast.
    if (std::isnan(y)) return 0;
    // The bound is 2^31 with >= because INT32_MAX has no exact float; the nearest float is 2^31
    // itself, which already does not fit.
    if (y >= 2147483648.0f) return INT32_MAX;
    if (y <= -2147483648.0f) return INT32_MIN;
    return int32_t(y);
}

}  // namespace

// ---- lobby and entry -----------------------------------------------------------

int8_t net_lobby_difficulty(const int8_t (&bytes)[5]) {
    int sum = 0;
    // The bytes are signed but summed as int, so the total stays within -640..635 and cannot
    // overflow; a negative total falls into the lowest class. Five bytes of 3 sum to 15 and give
    // 1.
    for (int8_t b : bytes) sum += b;
    if (sum < 15) return 0;
    if (sum <= 21) return 1;
    return 2;
}

uint8_t net_lobby_min_difficulty(const int8_t* difficulties, size_t count) {
    // The start value doubles as the upper limit and as the answer for a null or empty list.
    int best = 2;
    for (size_t i = 0; difficulties && i < count; ++i)
        if (difficulties[i] < best) best = difficulties[i];
    // A member's entry is received data: a negative difficulty would wrap the byte.
    return uint8_t(best < 0 ? 0 : best);
}

int8_t net_favorite_soldier(const uint8_t (&counters)[4]) {
    unsigned best = 0;
    int index = 0;
    for (int i = 0; i < 4; ++i) {
        // The strict comparison keeps the first of equal counters: {120, 200, 200, 5} gives index
        // 1.
        if (counters[i] > best) {
            best = counters[i];
            index = i;
        }
    }
    // When all counters are 0 the index is still 0, and this threshold turns that into -1. A
    // counter of exactly 100 also gives -1.
    return counters[index] > 100 ? int8_t(index) : int8_t(-1);
}

// ---- unit fraction -------------------------------------------------------------

uint16_t net_unit_fraction_to_u16(float x) {
    // Written as a negated comparison so that NaN, which fails every comparison, also ends here
    // and never reaches the integer cast.
    if (!(x > 0.0f)) return 0;
    if (x >= 1.0f) return 0xFFFF;
    // Truncation makes the round trip lossy: 0.5 becomes 32767 and reads back as about 0.49999.
    return uint16_t(int32_t(x * 65535.0f));
}

float net_unit_fraction_from_u16(uint16_t v) {
    if (v == 0) return 0.0f;
    if (v == 0xFFFF) return 1.0f;
    constexpr float k = 1.0f / 65535.0f;
    return float(v) * k;
}

void net_activate_plant_set_action(NetForm_ActivatePlant& f, float x) {
    // The field holds the same 16 bits as a signed number, so results from 0x8000 up are stored
    // negative: 1.0 gives 0xFFFF, stored as -1. The reader casts back to unsigned before scaling.
    f.action = int16_t(net_unit_fraction_to_u16(x));
}

float net_activate_plant_action(const NetForm_ActivatePlant& f) {
    return net_unit_fraction_from_u16(uint16_t(f.action));
}

// ---- NetForm_NotifyMachine --------------------------------------------------------

namespace {
// Sets mcid, vital and all four cparam entries, so nothing from an earlier use of the form's
// payload remains in them. The form header is left as it is.
void machine_request(NetForm_NotifyMachine& f, int32_t mcid, int32_t c0, int32_t c2, NetMachineUse use) {
    f.mcid = mcid;
    f.vital = 0.0f;
    f.cparam[0] = c0;
    f.cparam[1] = 0;
    f.cparam[2] = c2;
    f.cparam[3] = int32_t(use);
}
}  // namespace

void net_machine_occupy_request(NetForm_NotifyMachine& f, int32_t mcid) {
    machine_request(f, mcid, 0x100, 0, NetMachineUse::occupy);
}

void net_machine_release_request(NetForm_NotifyMachine& f, int32_t mcid) {
    machine_request(f, mcid, 0, 0, NetMachineUse::release);
}

void net_machine_use_report(NetForm_NotifyMachine& f, int32_t mcid, float used) {
    // The amount is truncated without the round-up of net_machine_trunc16: 2.9 is reported as 2
    // and 0.4 as 0. NaN is reported as 0.
    machine_request(f, mcid, 1, trunc_i32(used), NetMachineUse::consume);
}

// Only the low byte counts and the upper three are ignored, so the result is 0..255; a cparam [3]
// of -1 reads as 255.
int net_machine_request(const NetForm_NotifyMachine& f) { return int(uint32_t(f.cparam[3]) & 0xFFu); }

float net_machine_consumed(const NetForm_NotifyMachine& f) { return float(f.cparam[2]); }

uint16_t net_machine_trunc16(float y) {
    // A small positive remainder must not look like an empty one, so 0.2 is sent as 1.
    if (y > 0.0f && y < 1.0f) return 1;
    // Larger values wrap instead of saturating at 16 bits: 65536.0 gives 0 and 65537.0 gives 1.
    // Negative values wrap too, so -1.5 gives 0xFFFF.
    return uint16_t(uint32_t(trunc_i32(y)) & 0xFFFFu);
}

void net_machine_state(NetForm_NotifyMachine& f, int32_t mcid, float vital, bool occupied, float amount,
                       float recharge_seconds) {
    f.mcid = mcid;
    f.vital = vital;
    // Byte 0 is the marker 1 that net_machine_read_state checks, byte 1 the occupied flag, and the
    // upper half the amount. Occupied with amount 30.5 gives 0x001E0101. The amount is widened to
    // uint32_t before the shift, since a 16-bit value would be promoted to signed int and could
    // overflow.
    uint32_t c0 = 1u | (occupied ? 1u : 0u) << 8 | uint32_t(net_machine_trunc16(amount)) << 16;
    f.cparam[0] = int32_t(c0);
    // Seconds become 60ths: 2.5 gives 150. From about 1092.3 seconds the count passes 65535 and
    // wraps, so 1100 seconds is sent as 464.
    f.cparam[1] = int32_t(net_machine_trunc16(recharge_seconds * 60.0f));
    f.cparam[2] = 0;
    f.cparam[3] = 0;
}

bool net_machine_read_state(const NetForm_NotifyMachine& f, NetMachineState& out) {
    uint32_t c0 = uint32_t(f.cparam[0]);
    // On a refusal out keeps whatever the caller had in it, so the result must be checked before
    // out is used.
    if ((c0 & 0xFFu) != 1u) return false;
    out.occupied = ((c0 >> 8) & 0xFFu) != 0;
    out.amount = uint16_t(c0 >> 16);
    out.recharge = uint16_t(uint32_t(f.cparam[1]) & 0xFFFFu);
    return true;
}

bool net_machine_state_due(NetMachineStateMemo& memo, float dt, bool occupied, float amount, float recharge) {
    memo.since_last += dt;
    // A change of occupancy skips the wait and is due at once. Otherwise a form needs both 0.25 of
    // accumulated time and a changed amount or recharge. With steps of 0.1, an amount that changes
    // right after a send is due on the third call.
    if (occupied == memo.occupied) {
        if (memo.since_last < 0.25f) return false;
        // Returning here leaves since_last running, so after a long quiet spell the next change is
        // due immediately.
        if (amount == memo.amount && recharge == memo.recharge) return false;
    }
    // The memo is updated before the caller sends, so a true result that is not followed by a send
    // loses that change until the values move again.
    memo.since_last = 0.0f;
    memo.occupied = occupied;
    memo.amount = amount;
    memo.recharge = recharge;
    return true;
}

// ---- NetForm_SituationExt parameter block --------------------------------------

uint8_t net_situation_ext_byte(const NetForm_SituationExt& f, int k) {
    // A negative k becomes a huge unsigned number, so one comparison covers both ends and keeps
    // the index within cparam.
    if (unsigned(k) >= unsigned(kSituationExtBytes)) return 0;
    return uint8_t(uint32_t(f.cparam[k / 4]) >> (8 * (k % 4)));
}

void net_situation_ext_set_byte(NetForm_SituationExt& f, int k, uint8_t v) {
    if (unsigned(k) >= unsigned(kSituationExtBytes)) return;
    unsigned shift = 8u * unsigned(k % 4);
    uint32_t w = uint32_t(f.cparam[k / 4]);
    // The old byte is cleared before the new one is merged, and the other three stay as they were:
    // with k = 6 and v = 0xAA, cparam [1] goes from 0x11223344 to 0x11AA3344.
    w = (w & ~(0xFFu << shift)) | (uint32_t(v) << shift);
    f.cparam[k / 4] = int32_t(w);
}

uint16_t net_situation_ext_u16(const NetForm_SituationExt& f, int k) {
    // Each byte is range-checked separately, so reading at k = 35 returns byte 35 with a high byte
    // of 0.
    return uint16_t(net_situation_ext_byte(f, k) | net_situation_ext_byte(f, k + 1) << 8);
}

void net_situation_ext_set_u16(NetForm_SituationExt& f, int k, uint16_t v) {
    // Both bytes must fit before either is written, so a value at k = 35 is refused whole instead
    // of leaving half of it in the block.
    if (k < 0 || k + 1 >= kSituationExtBytes) return;
    net_situation_ext_set_byte(f, k, uint8_t(v));
    net_situation_ext_set_byte(f, k + 1, uint8_t(v >> 8));
}

void net_situation_ext_set_float(NetForm_SituationExt& f, int entry, float v) {
    // Nine entries of four bytes make up the 36-byte block. The floats share storage with the byte
    // and 16-bit values, so writing an entry replaces all four of its bytes.
    if (unsigned(entry) >= 9u) return;
    uint32_t u;
    // Copies the bit pattern without converting the number: 1.0f is stored as 0x3F800000, and the
    // entry's last block byte then reads 0x3F.
    std::memcpy(&u, &v, 4);
    f.cparam[entry] = int32_t(u);
}

float net_situation_ext_float(const NetForm_SituationExt& f, int entry) {
    // An entry out of range cannot be told from a stored 0.0 by the result alone.
    if (unsigned(entry) >= 9u) return 0.0f;
    uint32_t u = uint32_t(f.cparam[entry]);
    float v;
    std::memcpy(&v, &u, 4);
    return v;
}
