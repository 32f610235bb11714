// The touch-panel device task.
#include "ui2d/touch_panel.h"

#include <cstring>

#include "base/log.h"
#include "base/log_levels.h"
#include "base/task.h"
#include "base/task_open.h"
#include "card/opsetting.h"
#include "core/launch.h"
#include "core/frame_clock.h"
#include "input/input.h"
#include "input/serial_port.h"
#include "platform/serial.h"
#include "render/screen.h"
#include "sound/sound.h"
#include "ui2d/tpcalib.h"
#include "ui2d/touch.h"

namespace {

// Turns controller bytes, or a touch supplied by the input layer or a caller, into one TouchState
// per frame. tpdev_update saves the old state, drains the port into packets, settles the pending
// command, runs the current mode, writes a queued command, applies an injected touch, then derives
// movement and the cursor. That order matters, because each stage reads what the earlier ones left
// in the work block. tpdev_init must run before the first update, and the getters at the end find
// the same work block through the task system. Times are counted in frames at 60 a second, so 5 s
// is 300.
constexpr int kSeconds5 = 5 * 60;
constexpr int kTapPress = int(60 * 0.4);   // 24
constexpr int kTapWindow = int(60 * 0.3);  // 18

// The input layer's serial port for the touch panel.
class SerialTouchPort : public TouchPanelPort {
public:
    bool open() override {
        SerialSettings s{8, 1, 0, 5.0f};
        // Opening also needs a valid slot, because the other methods address the port by slot and
        // treat a negative one as closed.
        return serial_open(&rec_, kSerialSelectorTouch, &s) == 0 && rec_.slot >= 0;
    }
    void close() override { serial_close(&rec_); }
    int read(uint8_t* buf, int room) override {
        if (rec_.slot < 0 || room <= 0) return 0;
        const int n = serial_read(rec_.slot, buf, size_t(room));
        // A negative result becomes 0, so receive can use the answer as a plain byte count.
        return n > 0 ? n : 0;
    }
    int write(const uint8_t* data, int n) override {
        if (rec_.slot < 0) return 0;
        const int k = serial_write(rec_.slot, data, size_t(n));
        return k > 0 ? k : 0;
    }
    void set_baud(int index) override {
        if (rec_.slot >= 0) serial_set_baud(&rec_, index);
    }

private:
    SerialRecord rec_;
};

SerialTouchPort g_serial;
TouchPanelPort* g_port = &g_serial;

bool mouse_mapped() { return plat_serial_mapping(serial_port_name(kSerialSelectorTouch)) == "mouse"; }
// Kept outside the work block, which tpdev_init clears, so the missing port is logged once even if
// the task is opened again.
bool g_missing_logged = false;

// A task that exists but is not active counts as absent, so the getters then give their defaults.
TouchPanelWork* find_work() {
    TaskInfo* t = find_task(kTouchPanelTaskId);
    if (!t || !(t->flags & TASK_ACTIVE)) return nullptr;
    return static_cast<TouchPanelWork*>(t->work);
}

void set_baud(TouchPanelWork* w, int index) {
    w->baud_index = index;
    if (w->port >= 0) g_port->set_baud(index);
}

// Bytes 5 to 8 stay zero and tpdev_send adds the checksum as the tenth. The result is false while
// an earlier command is still pending, so a step repeats the call each frame until it is taken.
bool send_cmd(TouchPanelWork* w, uint8_t letter, uint8_t b2, uint8_t b3, uint8_t b4, uint8_t reply) {
    const uint8_t nine[9] = {kTouchLead, letter, b2, b3, b4, 0, 0, 0, 0};
    return tpdev_send(w, nine, reply);
}
// A reset names no reply letter, so its command normally ends in the 120-frame time-out. init_step
// ignores that result and waits 300 frames instead, by which time the command slot is free for the
// next send.
bool send_reset(TouchPanelWork* w) { return send_cmd(w, 'R', '0', 0, 0, 0); }
bool send_query(TouchPanelWork* w) { return send_cmd(w, 'p', 0, 0, 0, 'P'); }
bool send_set_mode(TouchPanelWork* w) { return send_cmd(w, 'P', '0', 6, 4, 'P'); }
bool send_ack_query(TouchPanelWork* w) { return send_cmd(w, 'a', 0, 0, 0, 'A'); }

void compute_derived(TouchPanelWork* w) {
    TouchState& s = w->state;
    s.raw[0] = w->raw_x;
    s.raw[1] = w->raw_y;
    s.raw[2] = w->raw_z;
    s.inverted[0] = 4095.0f - w->raw_x;
    s.inverted[1] = 4095.0f - w->raw_y;
    s.inverted[2] = w->raw_z;
    s.normalised[0] = w->raw_x / 4095.0f;
    s.normalised[1] = w->raw_y / 4095.0f;
    s.normalised[2] = w->raw_z / 255.0f;
    // The calibration takes the inverted point: a raw X of 4095 goes in as 0, and a raw X of 0 as
    // 4095.
    float raw[2] = {s.inverted[0], s.inverted[1]}, out[2] = {0, 0};
    tpc_raw_to_screen(out, raw);
    s.screen[0] = out[0];
    s.screen[1] = out[1];
    s.screen[2] = w->raw_z;
}

void handle_packet(TouchPanelWork* w, const uint8_t* p) {
    TouchReport r;
    if (touch_packet_report(p, &r)) {
        // The wire carries 16 bits per axis. Clamping keeps the inverted values from going
        // negative and the normalised ones within 0 to 1.
        w->raw_x = r.x > 4095 ? 4095 : r.x;
        w->raw_y = r.y > 4095 ? 4095 : r.y;
        w->raw_z = r.z > 255 ? 255 : r.z;
        w->status = r.status;
        compute_derived(w);
    } else {
        // A reply counts only while a command is sent and waiting, so a late answer to a command
        // that timed out completes nothing.
        if (w->command_state == 2 && p[1] == w->awaited) w->replied = 1;
        // Byte 3 of a "P" packet is the controller's mode; values other than 5 and 6 leave the
        // last known mode in place.
        if (p[1] == 'P' && (p[3] == 5 || p[3] == 6)) w->reported_mode = p[3] != 5 ? 1 : 0;
    }
    // Any packet with a good checksum proves the link is alive, not just a touch report.
    w->silent_frames = 0;
}

void receive(TouchPanelWork* w) {
    if (w->port >= 0) {
        uint8_t buf[kTouchRingSize];
        const int room = touch_ring_room(w->ring);
        const int n = room > 0 ? g_port->read(buf, room) : 0;
        // The clamp keeps the push within the buffer even if a port claims more bytes than it was
        // offered room for.
        if (n > 0) touch_ring_push(w->ring, buf, n > room ? room : n);
    }
    // Counted before parsing, so a packet handled this frame leaves the count at 0. Silence does
    // not build up during initialisation, when ready is 0.
    if (w->ready) w->silent_frames += 1;
    uint8_t p[kTouchPacketSize];
    // Every take that is not NONE consumes a byte, so this ends with the ring.
    for (;;) {
        const TouchTake k = touch_ring_take(w->ring, p);
        if (k == TOUCH_TAKE_NONE) break;
        if (k == TOUCH_TAKE_PACKET) handle_packet(w, p);
    }
}

// The initialisation steps (modes 0 and 3).
void init_step(TouchPanelWork* w) {
    // Each call runs one step, so a command sent in one step has its result read in a later frame.
    // A result of 0 keeps the waiting steps where they are.
    const int res = tpdev_command_result(w);
    switch (w->step) {
    case 0:
        w->reported_mode = w->baud_retried = w->silent_frames = w->failed = w->watchdog = 0;
        w->step = 10;
        w->ready = 0;
        break;
    // The faster rate is tried first, in case the controller is already in mode 6 there. If it
    // does not answer so, step 12 falls back to 9600, and the resets go out at the rate that was
    // settled on.
    case 10: set_baud(w, 1); w->step = 11; break;
    case 11: if (send_query(w)) w->step = 12; break;
    case 12:
        if (res == 1 && w->reported_mode == 1) {
            w->step = 20;
        } else if (res != 0) {
            set_baud(w, 0);
            w->step = 20;
        }
        break;
    // The wait is set before the reset is sent and ticks down in tpdev_update, so steps 20 to 22
    // take about 300 frames and the second reset as long again.
    case 20: w->step = 21; w->wait = kSeconds5; break;
    case 21: if (send_reset(w)) w->step = 22; break;
    case 22: if (w->wait <= 0) w->step = 23; break;
    case 23: w->step = 24; w->wait = kSeconds5; break;
    case 24: if (send_reset(w)) w->step = 25; break;
    case 25:
        if (w->wait <= 0) {
            // The query after the resets goes out at 9600, the rate expected of a controller that
            // has just been reset.
            set_baud(w, 0);
            w->step = 30;
        }
        break;
    case 30: if (send_query(w)) w->step = 31; break;
    case 31:
        if (res == 1) {
            w->step = w->reported_mode == 0 ? 40 : 60;
        } else if (res == -1) {
            // With no answer at 9600, the resets are repeated once at 19200, in case the
            // controller was still listening there. baud_retried makes a second silence end in
            // step 50 rather than loop.
            if (!w->baud_retried) {
                set_baud(w, 1);
                w->baud_retried = 1;
                w->step = 20;
            } else {
                w->step = 50;
            }
        }
        break;
    case 40: if (send_set_mode(w)) w->step = 41; break;
    // Failure moves on as well as success: the query at 19200 in step 43 decides whether the mode
    // change took.
    case 41: if (res != 0) w->step = 42; break;
    case 42: set_baud(w, 1); w->step = 43; break;
    case 43: if (send_query(w)) w->step = 44; break;
    case 44:
        if (res == 1) w->step = w->reported_mode == 1 ? 60 : 50;
        else if (res == -1) w->step = 50;
        break;
    // The step stays at 50, so failed stays set. In mode 3 tpdev_update turns this into a system
    // error; in mode 0 the device just remains unusable.
    case 50: w->failed = 1; break;
    // Reached through step 60. Clearing step leaves the sequence ready to start over if the
    // watchdog asks for it.
    default:
        w->ready = 1;
        w->mode = 1;
        w->step = 0;
        log_print(LOG_SEV_DETAIL, "touch panel ok.\n");
        break;
    }
}

void edges_step(TouchPanelWork* w) {
    TouchState& s = w->state;
    // After more than 300 silent frames the last report is stale, so the touch is dropped without
    // a released edge. Otherwise a lost link would look like a finger held down.
    if (w->silent_frames > kSeconds5) {
        std::memset(&s, 0, sizeof s);
        w->status = 0;
        w->touching_prev = 0;
        return;
    }
    const uint8_t now = (w->status & 3) ? 2 : 0;
    s.pressed = s.touching = s.released = s.tap = s.double_tap = s.triple_tap = 0;
    s.touching = now != 0;
    s.pressed = now && !w->touching_prev;
    s.released = w->touching_prev && !now;
    w->touching_prev = now;
    const int fe = frames_elapsed();
    switch (w->tap_state) {
    case 0:
        // press_frames is updated below this switch, so on the release frame it still holds the
        // length of the touch. At one frame per update, 23 frames make a tap and 24 do not.
        if (s.released && w->press_frames < kTapPress) {
            s.tap = 1;
            w->tap_state = 1;
            w->tap_timer = 0;
        }
        break;
    case 1:
    case 2:
        // The window runs from the release of the first tap to the second press, then from that
        // press to the third. The expiry test comes first, so a press at 17 frames counts and one
        // at 18 does not.
        w->tap_timer += fe;
        if (w->tap_timer >= kTapWindow) {
            w->tap_state = 0;
        } else if (s.pressed) {
            if (w->tap_state == 1) {
                s.double_tap = 1;
                w->tap_state = 2;
            } else {
                s.triple_tap = 1;
                w->tap_state = 0;
            }
            w->tap_timer = 0;
        }
        break;
    default: w->tap_state = 0; break;
    }
    if (s.touching) {
        w->press_frames += fe;
        w->release_frames = 0;
    } else {
        w->press_frames = 0;
        w->release_frames += fe;
    }
}

void watchdog_step(TouchPanelWork* w) {
    if (w->watchdog == 0) {
        // An idle panel may simply have nothing to report, so silence alone is no failure. The
        // answer to this query clears silent_frames and with it the watchdog.
        if (w->silent_frames >= kSeconds5 && send_ack_query(w)) w->watchdog = 1;
        return;
    }
    if (w->silent_frames < kSeconds5) {
        w->watchdog = 0;
        return;
    }
    const int res = tpdev_command_result(w);
    if (res == 0) return;
    w->watchdog = 0;
    // With no reply for another 120 frames, about 7 s after the last packet, the link is
    // initialised again from step 0. That clears ready until it succeeds.
    if (res == -1) {
        w->mode = 3;
        w->step = 0;
    }
}

void movement(TouchPanelWork* w) {
    TouchState& s = w->state;
    float d[3] = {0, 0, 0};
    if (s.touching) {
        // The first frame of a touch has zero movement. Subtracting the previous point here would
        // give a jump from wherever the last touch ended.
        if (s.pressed) {
            for (int i = 0; i < 3; ++i) w->press_point[i] = s.screen[i];
        } else {
            for (int i = 0; i < 3; ++i) d[i] = s.screen[i] - w->previous_state.screen[i];
        }
        for (int i = 0; i < 3; ++i) s.delta[i] = d[i];
        // The last five movements sit in a circular table. Folding the count from 11 to 6 keeps
        // the next slot right, since both leave 1 modulo 5, and keeps the count above 5 so that
        // all five rows are summed.
        const int at = w->delta_count % 5;
        for (int i = 0; i < 3; ++i) w->deltas[at][i] = d[i];
        w->delta_count += 1;
        if (w->delta_count >= 11) w->delta_count = 6;
        const int n = w->delta_count < 5 ? w->delta_count : 5;
        for (int i = 0; i < 3; ++i) {
            float sum = 0;
            for (int k = 0; k < n; ++k) sum += w->deltas[(w->delta_count - 1 - k + 10) % 5][i];
            // The factor stays 0.2 while the table fills, so speed ramps up: a press followed by
            // two movements of 10 gives 20 x 0.2 = 4, and five movements of 10 give 10.
            w->velocity[i] = sum * 0.2f;
        }
    } else {
        for (int i = 0; i < 3; ++i) s.delta[i] = 0;
    }
    if (s.released)
        for (int i = 0; i < 3; ++i) s.release_delta[i] = s.screen[i] - w->press_point[i];
    // Velocity outlives the touch while released is set, so a reader can pick up the speed of a
    // flick. Clearing the count makes the next touch start with an empty table.
    if (!s.touching && !s.released) {
        for (int i = 0; i < 3; ++i) w->velocity[i] = 0;
        w->delta_count = 0;
    }
    for (int i = 0; i < 3; ++i) s.velocity[i] = w->velocity[i];
}

void cursor_step(TouchPanelWork* w) {
    const TouchState& s = w->state;
    // The sound belongs to the press edge alone. State 2 falls to 0 when the animation ends, and a
    // finger still down then restarts it silently.
    if (s.pressed) {
        w->cursor_state = 1;
        snd_se_request(kTouchCursorCue, 1.0f, SND_MERGE, 0, 0);
    }
    switch (w->cursor_state) {
    case 1:
        if (w->cursor.obj) {
            aet_obj_set_frame(&w->cursor.obj, w->cursor.obj->start);
            aet_obj_set_pos(&w->cursor.obj, s.screen[0], s.screen[1], 0);
            aet_obj_resume(&w->cursor.obj);
        }
        w->cursor_state = 2;
        break;
    case 2:
        if (!w->cursor.obj || aet_obj_is_finished(&w->cursor.obj)) w->cursor_state = 0;
        break;
    default:
        if (s.touching) w->cursor_state = 1;
        break;
    }
    // The draw flag is rebuilt each frame and the hide requests are consumed below, so a caller
    // must repeat its request every frame to keep the cursor hidden.
    w->cursor.flags |= AET_SLOT_DRAW;
    if (w->hide_cursor) {
        const bool inside = s.screen[0] >= float(w->rect[0]) && s.screen[0] <= float(w->rect[2]) &&
                            s.screen[1] >= float(w->rect[1]) && s.screen[1] <= float(w->rect[3]);
        // Without hide_in_rect the cursor is hidden everywhere; with it, only when the touch lies
        // in the rectangle, edges included.
        if (!w->hide_in_rect || inside) w->cursor.flags &= ~uint32_t(AET_SLOT_DRAW);
    }
    w->hide_cursor = w->hide_in_rect = 0;
    if (w->cursor.obj && (w->cursor.flags & 2)) aet_obj_update(w->cursor.obj);
}

}  // namespace

// Only the pointer is kept, so the port must outlive its use. Install it before tpdev_init and
// leave it until tpdev_exit, because open and close both go through this pointer.
void tpdev_set_port(TouchPanelPort* port) { g_port = port ? port : &g_serial; }

bool tpdev_send(TouchPanelWork* w, const uint8_t* nine, uint8_t reply_letter) {
    // One command is in flight at a time. States 0 and 3 accept a new one, so a failed command
    // does not block the next.
    if (!w || !nine || w->command_state == 1 || w->command_state == 2) return false;
    std::memcpy(w->command, nine, 9);
    w->command[9] = touch_packet_checksum(w->command);
    w->awaited = reply_letter;
    w->replied = 0;
    w->command_state = 1;
    w->reply_timer = w->reply_timeout;
    return true;
}

int tpdev_command_result(const TouchPanelWork* w) {
    switch (w->command_state) {
    // Idle also reads as done, so the answer means something only after a successful tpdev_send.
    case 0: return 1;
    case 1:
    case 2: return 0;
    default: return -1;
    }
}

void tpdev_init(void* p) {
    auto* w = static_cast<TouchPanelWork*>(p);
    std::memset(w, 0, sizeof *w);
    // Must follow the memset, because 0 means an open port.
    w->port = -1;
    // The desktop's panel has no controller and so no port: nothing is read or sent.
    w->mouse = (g_port == &g_serial && mouse_mapped()) ? 1 : 0;
    if (!w->mouse && g_port->open()) {
        w->port = 0;
    } else if (!w->mouse && !g_missing_logged) {
        g_missing_logged = true;
        log_print(LOG_STAMP | LOG_SEV_NOTICE, "touch panel: no serial port; the panel is not used\n");
    }
    w->enabled = 1;
    w->mode = 0;
    w->step = 0;
    touch_ring_reset(w->ring);
    w->reply_timeout = 2 * 60;
    // Without a port nothing can answer: the device is unusable at once, no time-outs.
    if (w->port < 0 && !w->mouse) {
        // Step 0 would clear failed and start the exchange, so the sequence is entered at its
        // failure step.
        w->step = 50;
        w->failed = 1;
    }
    // The mouse needs no setting up: the panel runs from the first frame.
    if (w->mouse) {
        w->ready = 1;
        w->mode = 1;
        log_print(LOG_SEV_DETAIL, "touch panel: the mouse is the panel\n");
    }
    if (aet_obj_ensure(&w->cursor.obj)) {
        aet_obj_setup_id(&w->cursor.obj, kTouchCursorLayout, 27.0f);
        w->cursor.obj->flags |= AET_OBJ_ANCHOR_CENTRE;
        // The animation rests until cursor_step places it at a touch and resumes it.
        aet_obj_pause(&w->cursor.obj);
        w->cursor.flags = 3;
    }
    const float vw = screen_width(), vh = screen_height();
    w->rect[0] = 0;
    w->rect[1] = 0;
    // The corners are inclusive, so a width of 1280 gives a right edge of 1279.
    w->rect[2] = int32_t(vw) - 1;
    w->rect[3] = int32_t(vh) - 1;
    w->half_width = vw * 0.5f;
    w->half_height = vh * 0.5f;
    if (vw > 0 && vh > 0) {
        tpc_set_screen_size(int(vw), int(vh));
        tpc_update_screen_max();
    }
    // An operator setting that never stored a calibration (all zero) keeps the default
    // table: a zero table would put every touch at the corner.
    uint8_t cal[OP_TOUCH_CAL_SIZE] = {};
    bool stored = false;
    if (op_setting_get_touch_calibration(cal))
        for (uint8_t b : cal) stored = stored || b != 0;
    if (stored) {
        TPCalibrationData d;
        tpc_decode(cal, &d);
        tpc_set_live(&d);
    }
}

void tpdev_update(void* p) {
    auto* w = static_cast<TouchPanelWork*>(p);
    w->flag = 0;
    // Taken before anything changes the state; movement subtracts this copy to get the frame's
    // delta.
    w->previous_state = w->state;
    receive(w);
    if (w->command_state == 2) {
        // The reply is tested before the timer, so an answer arriving in the very frame the time
        // runs out still counts.
        if (w->replied) w->command_state = 0;
        else if (w->reply_timer <= 0) w->command_state = 3;
    }
    switch (w->mode) {
    case 0: init_step(w); break;
    case 1:
        if (w->mouse) break;   // no controller to read or to watch
        edges_step(w);
        watchdog_step(w);
        break;
    case 3:
        init_step(w);
        if (w->failed) {
            // An error already recorded by something else is kept.
            if (launch_block.error_code == 0) {
                launch_block.error_code = 22;
                launch_block.error_detail = 2;
            }
            w->mode = 2;
            log_print(LOG_STAMP | LOG_SEV_ERROR, "touch panel: the controller no longer answers\n");
        }
        break;
    default: break;
    }
    // Written after the mode step, so a command queued there goes out in the same frame. Without a
    // port it still moves to state 2 and times out.
    if (w->command_state == 1) {
        if (w->port >= 0) g_port->write(w->command, kTouchPacketSize);
        w->command_state = 2;
    }
    if (w->wait > 0) w->wait -= 1;
    if (w->reply_timer > 0) w->reply_timer -= 1;
    if ((!w->ready || w->mouse) && !w->injected) {
        // No controller has come up, or the mouse is the panel: the input layer's touch
        // record (the mouse's left button, an input script's touches) gives the touches,
        // in screen pixels.
        const TouchRecord& t = input_touch();
        // 0xE00 joins the touching, pressed and released bits 0x200, 0x400 and 0x800. Testing
        // state.touching as well lets a touch end when the record has gone blank.
        if ((t.word & 0xE00) || w->state.touching) {
            w->injected_state = TouchState{};
            w->injected_state.touching = (t.word & 0x200) != 0;
            w->injected_state.pressed = (t.word & 0x400) != 0;
            w->injected_state.released = (t.word & 0x800) != 0;
            w->injected_state.screen[0] = float(t.x);
            w->injected_state.screen[1] = float(t.y);
            w->injected = 1;
        }
    }
    if (w->injected) {
        const TouchState& in = w->injected_state;
        TouchState& s = w->state;
        // Only the edges and the screen point are carried over, so an injected touch has no taps,
        // raw values or pressure.
        std::memset(&s, 0, sizeof s);
        s.pressed = in.pressed;
        s.touching = in.touching;
        s.released = in.released;
        s.screen[0] = in.screen[0];
        s.screen[1] = in.screen[1];
        w->injected = 0;
    }
    movement(w);
    cursor_step(w);
}

void tpdev_exit(void* p) {
    auto* w = static_cast<TouchPanelWork*>(p);
    if (w->port >= 0) g_port->close();
    // Marks the port closed, so a repeated exit does not close it twice.
    w->port = -1;
    aet_obj_release(&w->cursor.obj);
}

void tpdev_draw(void* p) {
    auto* w = static_cast<TouchPanelWork*>(p);
    if (w->cursor_state != 0 && (w->cursor.flags & AET_SLOT_DRAW) && w->cursor.obj) aet_obj_draw(w->cursor.obj);
}

void tpdev_task_open() {
    TaskInfo* t = open_task_with(int(sizeof(TouchPanelWork)), kTouchPanelTaskId, kTouchPanelTaskId, 1,
                                 {tpdev_init, tpdev_update, tpdev_exit, tpdev_draw});
    if (!t) return;
}

TouchPanelWork* tpdev_work() { return find_work(); }

bool tpdev_get_state(TouchState* out) {
    TouchPanelWork* w = find_work();
    if (!w) return false;
    if (out) *out = w->state;
    return true;
}
// Returns the pressed edge, not the controller's status byte.
uint8_t tpdev_get_status() {
    TouchPanelWork* w = find_work();
    return w ? w->state.pressed : 0;
}
uint8_t tpdev_get_tap() {
    TouchPanelWork* w = find_work();
    return w ? w->state.tap : 0;
}
// Counted only in edges_step, so touches from the mouse or from injection do not add to it.
int32_t tpdev_get_press_frames() {
    TouchPanelWork* w = find_work();
    return w ? w->press_frames : 0;
}
uint8_t tpdev_get_flag() {
    TouchPanelWork* w = find_work();
    return w ? w->flag : 0;
}
bool tpdev_is_ready() {
    TouchPanelWork* w = find_work();
    return w && w->ready;
}
bool tpdev_is_mouse() {
    TouchPanelWork* w = find_work();
    return w && w->mouse;
}
// Not the opposite of ready: while the controller is still being initialised both answer false.
bool tpdev_is_unusable() {
    TouchPanelWork* w = find_work();
    return w && (!w->enabled || w->failed);
}
// Lasts for one update and takes precedence over the input layer's touch and the controller's.
// Call it again each frame to hold a touch.
bool tpdev_inject_state(const TouchState* state) {
    TouchPanelWork* w = find_work();
    if (!w || !state) return false;
    w->injected_state = *state;
    w->injected = 1;
    return true;
}
void tpdev_hide_cursor_in_rect() {
    TouchPanelWork* w = find_work();
    if (!w) return;
    w->hide_cursor = 1;
    w->hide_in_rect = 1;
    w->rect[0] = 540;
    w->rect[1] = 150;
    w->rect[2] = 780;
    w->rect[3] = 440;
}

bool tpdev_device_state(TouchDeviceState& out) {
    TouchPanelWork* w = find_work();
    if (!w) return false;
    const TouchState& s = w->state;
    out.pressed = s.pressed;
    out.held = s.touching;
    out.released = s.released;
    out.tap = s.tap;
    out.double_tap = s.double_tap;
    out.x = s.screen[0];
    out.y = s.screen[1];
    // Motion is the smoothed velocity, not the single-frame delta.
    for (int i = 0; i < 3; ++i) out.motion[i] = s.velocity[i];
    return true;
}


