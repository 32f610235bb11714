// Small helpers the field-object files share: value conversions and the ways a
// field form leaves the battle mode.
#include <cmath>

#include "gamenet/net_sender.h"
#include "gamesrv/gs_battle.h"
#include "gamesrv/gs_field.h"
#include "gamesrv/gs_server.h"

namespace gsm {

// In-between gauges lose what is below a hundredth and are kept off 0, 100 and 200, so those bytes
// stay exact: 0.256 gives 125, and 0.004 gives 101 instead of neutral. NaN goes as 100.
uint8_t gauge_byte(float g) {
    if (std::isnan(g)) return 100;
    if (g >= 1.0f) return 200;
    if (g <= -1.0f) return 0;
    if (g == 0.0f) return 100;
    int v = 100 + (g > 0.0f ? 1 : -1) * int(std::floor(std::fabs(g) * 100.0f));
    if (v == 0) v = 1;
    if (v == 200) v = 199;
    if (v == 100) v = g < 0.0f ? 99 : 101;
    return uint8_t(v);
}

float gauge_from_byte(uint8_t v) {
    if (v >= 200) return 1.0f;
    if (v == 100) return 0.0f;
    if (v == 0) return -1.0f;
    // Inverse of gauge_byte to a hundredth: 125 reads as 0.25, and 101 as 0.01 even if the gauge
    // was 0.004.
    return float(v) / 100.0f - 1.0f;
}

float round_vital(float v) {
    if (!std::isfinite(v)) return 0.0f;
    // Keeps a small remaining vital from being relayed as zero: 0.3 goes as 1, 12.9 as 12.
    if (v > 0.0f && v < 1.0f) return 1.0f;
    return std::trunc(v);
}

float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0f; }

bool place_valid(int place) { return place >= 0 && place < kPlaces; }

uint32_t field_now() { return gs_get_server_time(); }

// 255 does not fit the signed byte, so the sending side then leaves the form's own pid alone.
int pid_for(int destination) { return destination >= -128 && destination <= 127 ? destination : 255; }

void field_emit(AbstractNetForm& form, int pid) {
    form.hdr_flag |= kNetFlagReliable;
    if (GsGame* g = gs_server()) g->queue(kNetDestRoomEach, form, pid);
}

void field_route(int destination, AbstractNetForm& form, int pid) {
    form.hdr_flag |= kNetFlagReliable;
    if (GsGame* g = gs_server()) g->queue(destination, form, pid);
}

void field_relay(const AbstractNetForm& form) { relay_to_clients(form); }

void field_answer(AbstractNetForm& answer, const AbstractNetForm& from) {
    answer.hdr_flag = kNetFlagReliable | kNetFlagServer;
    answer.pid = from.pid;
    answer.src_spid = from.src_spid;
    answer.time_stamp = from.time_stamp;
    // Pushed straight into the bundle, because queue() would overwrite the client's src_spid and
    // time_stamp.
    if (GsGame* g = gs_server()) g->room_reliable.push(answer);
}

}  // namespace gsm
