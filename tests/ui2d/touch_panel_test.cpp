// The touch-panel device against an emulated controller on a virtual clock: the packet
// parser by table, the initialisation exchange (both rates, with and without the set-mode
// step, a controller that never answers, no port at all), touch reports with clamping,
// taps, movement and an injected state, and the link watchdog with its re-initialisation
// and system error.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/task.h"
#include "core/launch.h"
#include "fakes/tmp_root.h"
#include "input/serial_port.h"
#include "platform/serial.h"
#include "core/frame_clock.h"
#include "ui2d/touch_panel.h"
#include "ui2d/touch_panel_emu.h"
#include "ui2d/tpcalib.h"

namespace {

std::vector<uint8_t> packet(uint8_t letter, std::vector<uint8_t> data = {}) {
    data.resize(7, 0);
    uint8_t p[kTouchPacketSize];
    touch_packet_build(p, letter, data.data());
    return std::vector<uint8_t>(p, p + kTouchPacketSize);
}
std::vector<uint8_t> report_bytes(int status, int x, int y, int z) {
    return packet('T', {uint8_t(status), uint8_t(x), uint8_t(x >> 8), uint8_t(y), uint8_t(y >> 8), uint8_t(z),
                        uint8_t(z >> 8)});
}
std::vector<uint8_t> cat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(TouchPacket, ChecksumIsTheSumPlusAA) {
    const auto p = packet('p');
    EXPECT_EQ(p[0], 0x55);
    EXPECT_EQ(p[9], uint8_t(0x55 + 'p' + 0xAA));
    EXPECT_EQ(packet('R', {'0'})[9], uint8_t(0x55 + 'R' + '0' - 0x56 + 0x100));
}

// Each case feeds its chunks one by one (a chunk is one read) and lists the letters of the
// packets taken, with '!' for each bad packet seen.
TEST(TouchPacket, ParserByTable) {
    auto bad = packet('T');
    bad[9] ^= 0xFF;
    auto lead_inside = packet('A');  // a corrupted packet whose body holds a lead byte
    lead_inside[4] = 0x55;
    lead_inside[9] ^= 1;
    const auto good = packet('P', {0, 6});
    struct Case {
        const char* name;
        std::vector<std::vector<uint8_t>> chunks;
        std::string taken;
    };
    const Case cases[] = {
        {"good", {good}, "P"},
        {"bad checksum", {bad}, "!"},
        {"split across reads", {{good.begin(), good.begin() + 3}, {good.begin() + 3, good.begin() + 9},
                                {good.begin() + 9, good.end()}}, "P"},
        {"garbage before the lead", {cat({{0x00, 0xFF, 0x13, 0x54}, good})}, "P"},
        {"bad then good in one read", {cat({bad, good})}, "!P"},
        {"a lead byte inside a bad packet resynchronises", {cat({{0x55, 0x01}, good})}, "!P"},
        {"two packets", {cat({good, packet('A')})}, "PA"},
        {"short tail waits", {cat({good, {0x55, 'T', 1}})}, "P"},
        {"corrupted packet hiding a lead", {cat({lead_inside, good})}, "!!P"},
    };
    for (const Case& c : cases) {
        TouchRing r;
        touch_ring_reset(r);
        std::string taken;
        for (const auto& chunk : c.chunks) {
            ASSERT_EQ(touch_ring_push(r, chunk.data(), int(chunk.size())), int(chunk.size()));
            uint8_t out[kTouchPacketSize];
            for (TouchTake k; (k = touch_ring_take(r, out)) != TOUCH_TAKE_NONE;)
                taken += k == TOUCH_TAKE_BAD ? '!' : char(out[1]);
        }
        EXPECT_EQ(taken, c.taken) << c.name;
    }
}

TEST(TouchPacket, RingRefusesBeyondItsRoomAndSurvivesDamage) {
    TouchRing r;
    touch_ring_reset(r);
    std::vector<uint8_t> junk(300, 0x55);
    EXPECT_EQ(touch_ring_push(r, junk.data(), int(junk.size())), kTouchRingSize);
    EXPECT_EQ(touch_ring_room(r), 0);
    uint8_t out[kTouchPacketSize];
    int bad = 0;
    while (touch_ring_take(r, out) == TOUCH_TAKE_BAD) ++bad;
    EXPECT_GT(bad, 0);
    EXPECT_LT(r.count, kTouchPacketSize);
    r.count = -5;  // a damaged ring is reset, not read out of bounds
    EXPECT_EQ(touch_ring_take(r, out), TOUCH_TAKE_NONE);
    EXPECT_EQ(r.count, 0);
}

uint32_t g_usec = 0;
uint32_t virtual_usec() { return g_usec; }

class TouchDevice : public testing::Test {
protected:
    TouchControllerEmu emu{5};

    void SetUp() override {
        frame_clock_set_source(virtual_usec);
        frame_clock_reset();
        launch_block.error_code = 0;
        launch_block.error_detail = 0;
        TPCalibrationData d;
        tpc_default_data(&d);
        tpc_set_live(&d);
        task_system_init();
        tpdev_set_port(&emu);
    }
    void TearDown() override {
        close_all_tasks();
        tpdev_set_port(nullptr);
        frame_clock_set_source(nullptr);
        launch_block.error_code = 0;
    }
    void open() {
        tpdev_task_open();
        ASSERT_NE(find_task(kTouchPanelTaskId), nullptr);
    }
    void frame() {
        g_usec += 16667;
        frame_clock_step();
        task_frame(0);
    }
    void run(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Frames until `done` holds; -1 after `limit`.
    int run_until(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            frame();
            if (done()) return i + 1;
        }
        return -1;
    }
    TouchPanelWork* w() { return tpdev_work(); }
    TouchState state() {
        TouchState s{};
        EXPECT_TRUE(tpdev_get_state(&s));
        return s;
    }
    void ready() {
        open();
        ASSERT_GT(run_until([] { return tpdev_is_ready(); }, 2000), 0);
    }
};

TEST_F(TouchDevice, InitialisationExchangeForBothControllerModes) {
    struct Case {
        int mode;
        std::string commands;  // as the controller heard them
        int final_baud;
    };
    // A mode-5 controller talks at 9600: the first query at 19200 goes unheard, the resets
    // and the query at 9600 find mode 5, set-mode moves it to mode 6 at 19200, where the
    // last query confirms it. A mode-6 controller answers at once and skips set-mode; its
    // first reset drops it to 9600, so it misses the second, sent at 19200.
    const Case cases[] = {{5, "RRpPp", 1}, {6, "pRp", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        emu = TouchControllerEmu(c.mode);
        close_all_tasks();
        task_system_init();
        open();
        const int frames = run_until([] { return tpdev_is_ready(); }, 2000);
        ASSERT_GT(frames, 0);
        EXPECT_EQ(emu.commands, c.commands);
        EXPECT_EQ(w()->mode, 1);
        EXPECT_EQ(w()->baud_index, c.final_baud);
        EXPECT_FALSE(tpdev_is_unusable());
        // Two 5-second waits around the resets bound the exchange from below.
        EXPECT_GE(frames, 600);
    }
}

TEST_F(TouchDevice, SilentControllerFailsAfterBothRatesAndNoPortFailsAtOnce) {
    emu.silent = true;
    open();
    run(1);
    EXPECT_FALSE(tpdev_is_unusable());
    ASSERT_GT(run_until([] { return tpdev_is_unusable(); }, 3000), 0);
    EXPECT_EQ(w()->step, 50);
    EXPECT_EQ(w()->mode, 0);
    EXPECT_EQ(w()->baud_retried, 1);
    EXPECT_FALSE(tpdev_is_ready());
    EXPECT_EQ(launch_block.error_code, 0);  // a failure at start-up is no system error

    close_all_tasks();
    task_system_init();
    emu = TouchControllerEmu(5);
    emu.present = false;
    open();
    run(1);
    EXPECT_TRUE(tpdev_is_unusable());
    EXPECT_EQ(w()->port, -1);
    run(200);
    EXPECT_TRUE(emu.commands.empty());
    EXPECT_EQ(tpdev_get_status(), 0);
}

TEST_F(TouchDevice, ReportsAreClampedAndMappedThroughTheCalibration) {
    ready();
    emu.report(true, 5000, 1000, 300);
    run(1);
    const TouchState s = state();
    EXPECT_EQ(s.raw[0], 4095);
    EXPECT_EQ(s.raw[1], 1000);
    EXPECT_EQ(s.raw[2], 255);
    EXPECT_FLOAT_EQ(s.inverted[0], 0.0f);
    EXPECT_FLOAT_EQ(s.inverted[1], 3095.0f);
    EXPECT_FLOAT_EQ(s.normalised[0], 1.0f);
    EXPECT_FLOAT_EQ(s.normalised[2], 1.0f);
    float raw[2] = {0.0f, 3095.0f}, screen[2];
    tpc_raw_to_screen(screen, raw);
    EXPECT_FLOAT_EQ(s.screen[0], screen[0]);
    EXPECT_FLOAT_EQ(s.screen[1], screen[1]);
    EXPECT_TRUE(s.pressed);
    EXPECT_TRUE(s.touching);
    EXPECT_EQ(tpdev_get_status(), 1);
    run(1);
    EXPECT_FALSE(state().pressed);
    EXPECT_TRUE(state().touching);
    EXPECT_EQ(tpdev_get_press_frames(), 2);
}

// Press and release timings (frames touching, frames released, ...) and the tap bytes seen.
TEST_F(TouchDevice, TapsByTable) {
    ready();
    struct Case {
        const char* name;
        std::vector<int> spans;  // touching, released, touching, released...
        std::string seen;        // 't' tap, 'd' double, 'T' triple, in order
    };
    const Case cases[] = {
        {"short press is a tap", {20, 30}, "t"},
        {"long press is none", {30, 30}, ""},
        {"second press within the window", {20, 10, 5, 30}, "td"},
        {"third press too; its short release taps again", {20, 10, 5, 10, 5, 30}, "tdTt"},
        {"second press too late", {20, 20, 5, 30}, "tt"},
    };
    for (const Case& c : cases) {
        std::string seen;
        bool touching = false;
        for (int span : c.spans) {
            touching = !touching;
            for (int i = 0; i < span; ++i) {
                if (i == 0) emu.report(touching, 2000, 2000);
                frame();
                const TouchState s = state();
                if (s.tap) seen += 't';
                if (s.double_tap) seen += 'd';
                if (s.triple_tap) seen += 'T';
            }
        }
        EXPECT_EQ(seen, c.seen) << c.name;
        run(40);
    }
}

TEST_F(TouchDevice, MovementDeltaVelocityAndRelease) {
    ready();
    TPCalibrationData d;
    tpc_default_data(&d);
    tpc_set_live(&d);
    std::vector<float> xs;
    for (int i = 0; i < 8; ++i) {
        emu.report(true, 3000 - 100 * i, 2000);
        frame();
        xs.push_back(state().screen[0]);
    }
    const TouchState s = state();
    EXPECT_FLOAT_EQ(s.delta[0], xs[7] - xs[6]);
    float sum = 0;
    for (int k = 3; k < 8; ++k) sum += xs[size_t(k)] - xs[size_t(k) - 1];
    EXPECT_NEAR(s.velocity[0], sum * 0.2f, 1e-3f);
    emu.report(false, 3000 - 700, 2000);
    frame();
    EXPECT_TRUE(state().released);
    EXPECT_FLOAT_EQ(state().release_delta[0], xs[7] - xs[0]);
    frame();
    EXPECT_FLOAT_EQ(state().velocity[0], 0.0f);
}

TEST_F(TouchDevice, StrayBytesAndBadPacketsNeverHoldUpAReport) {
    ready();
    auto bad = report_bytes(1, 100, 100, 1);
    bad[9] ^= 0x5A;
    emu.send_raw(cat({{0x13, 0x37, 0x55}, bad, report_bytes(1, 1234, 2345, 7)}));
    frame();
    EXPECT_EQ(state().raw[0], 1234);
    EXPECT_TRUE(state().pressed);
    emu.max_read = 3;  // a report dribbling in three bytes a frame
    emu.report(true, 77, 88);
    run(4);
    EXPECT_EQ(state().raw[0], 77);
    EXPECT_EQ(state().raw[1], 88);
}

TEST_F(TouchDevice, SilenceLiftsTheFingerAndTheWatchdogKeepsAnAnsweringLink) {
    ready();
    emu.report(true, 2000, 2000);
    run(300);
    EXPECT_EQ(emu.commands.back(), 'p');
    run(1);
    EXPECT_TRUE(state().touching);
    EXPECT_EQ(emu.commands.back(), 'a');  // the acknowledge query at 5 s of silence
    run(1);
    EXPECT_TRUE(state().touching);  // the "A" reply was a packet: the link lives
    EXPECT_EQ(w()->mode, 1);
    emu.silent = true;
    run(302);
    EXPECT_FALSE(state().touching);
    EXPECT_EQ(w()->mode, 1);
    // The unanswered query fails after 2 s: re-initialisation, which fails too.
    ASSERT_GT(run_until([this] { return w()->mode == 2; }, 3000), 0);
    EXPECT_EQ(launch_block.error_code, 22);
    EXPECT_EQ(launch_block.error_detail, 2);
    EXPECT_TRUE(tpdev_is_unusable());
}

TEST_F(TouchDevice, ReinitialisationRecoversAControllerThatWasReset) {
    ready();
    emu.silent = true;
    ASSERT_GT(run_until([this] { return w()->mode == 3; }, 1000), 0);
    emu.silent = false;
    ASSERT_GT(run_until([this] { return w()->mode == 1; }, 3000), 0);
    EXPECT_TRUE(tpdev_is_ready());
    EXPECT_EQ(launch_block.error_code, 0);
}

TEST_F(TouchDevice, InjectedStateAndCursorSuppression) {
    ready();
    TouchState in{};
    in.pressed = in.touching = 1;
    in.screen[0] = 600;
    in.screen[1] = 200;
    in.tap = 1;
    EXPECT_TRUE(tpdev_inject_state(&in));
    EXPECT_FALSE(tpdev_inject_state(nullptr));
    tpdev_hide_cursor_in_rect();
    frame();
    const TouchState s = state();
    EXPECT_TRUE(s.pressed);
    EXPECT_EQ(s.tap, 0);
    EXPECT_FLOAT_EQ(s.screen[0], 600.0f);
    EXPECT_EQ(s.raw[0], 0);
    EXPECT_EQ(w()->cursor.flags & AET_SLOT_DRAW, 0u);  // inside (540,150)-(780,440)
    frame();
    EXPECT_NE(w()->cursor.flags & AET_SLOT_DRAW, 0u);  // one frame only
}

// The device through its default port, the input layer's serial port for the touch panel,
// mapped to a loopback socket whose far end feeds the emulated controller.
TEST(TouchDeviceSerial, InitialisesAndReportsThroughTheSerialPort) {
    TmpRoot root;
    const int lfd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(lfd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    ::getsockname(lfd, reinterpret_cast<sockaddr*>(&a), &len);
    ::listen(lfd, 1);
    plat_serial_set_mapping("COM2", "tcp:" + std::to_string(ntohs(a.sin_port)));
    frame_clock_set_source(virtual_usec);
    frame_clock_reset();
    task_system_init();
    tpdev_set_port(nullptr);
    tpdev_task_open();
    g_usec += 16667;
    frame_clock_step();
    task_frame(0);  // the init opens the port
    const int dev = ::accept(lfd, nullptr, nullptr);
    ASSERT_GE(dev, 0);
    // The socket end knows no baud rate: the controller always hears.
    TouchControllerEmu emu(5);
    auto pump = [&] {
        uint8_t buf[256];
        const ssize_t n = ::recv(dev, buf, sizeof buf, MSG_DONTWAIT);
        emu.host_baud = emu.baud;
        if (n > 0) emu.write(buf, int(n));
        const int k = emu.read(buf, sizeof buf);
        if (k > 0) ::send(dev, buf, size_t(k), 0);
    };
    auto frame = [&] {
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        g_usec += 16667;
        frame_clock_step();
        task_frame(0);
    };
    for (int i = 0; i < 3000 && !tpdev_is_ready(); ++i) frame();
    EXPECT_TRUE(tpdev_is_ready());
    EXPECT_EQ(emu.commands, "pRRpPp");
    emu.report(true, 1000, 2000);
    TouchState s{};
    for (int i = 0; i < 200 && s.raw[0] != 1000; ++i) {
        frame();
        tpdev_get_state(&s);
    }
    EXPECT_EQ(s.raw[0], 1000);
    EXPECT_EQ(s.raw[1], 2000);
    EXPECT_TRUE(s.touching);
    close_all_tasks();
    ::close(dev);
    ::close(lfd);
    serial_shutdown();
    plat_serial_set_mapping("COM2", "");
    frame_clock_set_source(nullptr);
}

TEST(TouchDeviceAbsent, AccessorsAnswerNeutrally) {
    task_system_init();
    TouchState s{};
    EXPECT_FALSE(tpdev_get_state(&s));
    EXPECT_EQ(tpdev_get_status(), 0);
    EXPECT_FALSE(tpdev_is_ready());
    EXPECT_FALSE(tpdev_is_unusable());
    EXPECT_FALSE(tpdev_inject_state(&s));
}

}  // namespace
