/*
 * Drives the serial port layer end to end, with a pseudo-terminal or a loopback socket standing in
 * for the hardware. In most tests one thread plays both ends: it maps a port name, opens it, then
 * exchanges bytes through the peer's own descriptor. One test works from the device side instead,
 * following a symbolic link to a terminal. Reads give a positive count for bytes, 0 for nothing
 * yet and -1 for a lost link, so the loops poll a bounded number of rounds rather than trust one
 * read.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <stdlib.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/paths.h"
#include "platform/serial.h"

namespace {

// Gathers bytes over as many reads as they take, since a stream may split them. It gives up after
// 200 rounds and returns what came, so a shortfall shows in the caller's comparison. The result
// can be longer than `want`, because a read takes up to 64 bytes.
std::string read_some(PlatSerial* s, size_t want) {
    std::string got;
    char buf[64];
    for (int i = 0; i < 200 && got.size() < want; ++i) {
        plat_serial_wait(s, 10);
        int n = plat_serial_read(s, buf, sizeof buf);
        if (n > 0) got.append(buf, size_t(n));
    }
    return got;
}

// A pseudo-terminal port "COM7" under a fresh storage root.
PlatSerial* open_test_port(std::string* root) {
    // mkdtemp writes the final name over the X characters, so the template has to be a writable
    // array and not a string literal.
    char tmpl[] = "/tmp/qvd-serial-XXXXXX";
    *root = mkdtemp(tmpl);
    plat_set_storage_root(*root);
    plat_serial_set_mapping("COM7", "pty");
    return plat_serial_open("COM7");
}

TEST(PlatSerial, PseudoTerminalCarriesBytesBothWays) {
    std::string root;
    PlatSerial* s = open_test_port(&root);
    ASSERT_NE(s, nullptr);
    std::string slave = plat_serial_peer(s);
    ASSERT_FALSE(slave.empty());
    // The port is also published as a link under the storage root, which is why the root is set
    // before the port is opened.
    EXPECT_TRUE(std::filesystem::is_symlink(root + "/board/serial/COM7"));
    char buf[16];
    EXPECT_EQ(plat_serial_read(s, buf, sizeof buf), 0) << "no device yet reads as no bytes";
    int dev = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(dev, 0);
    termios t{};
    tcgetattr(dev, &t);
    // Raw mode turns off line buffering and echo. Without it the device's read would hold "pong"
    // back until a newline, and the terminal would echo those bytes to the port.
    cfmakeraw(&t);
    tcsetattr(dev, TCSANOW, &t);
    ASSERT_EQ(::write(dev, "\x02ping\x03", 6), 6);
    EXPECT_EQ(read_some(s, 6), std::string("\x02ping\x03"));
    ASSERT_EQ(plat_serial_write(s, "pong", 4), 4);
    char back[8] = {};
    ssize_t n = 0;
    for (int i = 0; i < 100 && n <= 0; ++i) {
        n = ::read(dev, back, sizeof back);
        if (n <= 0) usleep(1000);
    }
    // A failed read leaves n at -1, which as a size_t would be a huge length; it is turned into an
    // empty string so the comparison simply fails.
    EXPECT_EQ(std::string(back, size_t(n > 0 ? n : 0)), "pong");
    EXPECT_TRUE(plat_serial_set_baud(s, 38400));
    // A refused rate must leave the earlier one in force, which the next line checks.
    EXPECT_FALSE(plat_serial_set_baud(s, 1234));
    EXPECT_EQ(plat_serial_baud(s), 38400);
    ::close(dev);
    plat_serial_close(s);
    plat_serial_set_mapping("COM7", "");
    std::filesystem::remove_all(root);
}

// The serial thread's wait: bytes from the device, a kick from another thread, and a
// device that closed its side (a hang-up at once on every look) each end it long before
// its timeout, and a quiet port with no device yet keeps it waiting.
TEST(PlatSerial, WaitAnyEndsOnBytesKicksAndClosedDevices) {
    std::string root;
    PlatSerial* s = open_test_port(&root);
    ASSERT_NE(s, nullptr);
    PlatSerialWaker* w = plat_serial_waker_new();
    ASSERT_NE(w, nullptr);
    const bool no_write = false;
    // Times one wait on a list of a single port. The limits are loose on purpose: a 60 ms wait
    // must last at least 50 ms, and a 5000 ms wait that is woken must end in under 1000 ms.
    auto waited_ms = [&](int timeout_ms) {
        const auto t0 = std::chrono::steady_clock::now();
        plat_serial_wait_any(&s, &no_write, 1, w, timeout_ms);
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    };
    char buf[16];
    EXPECT_EQ(plat_serial_read(s, buf, sizeof buf), 0);
    EXPECT_GE(waited_ms(60), 50) << "no device yet: nothing to wake for";
    plat_serial_waker_kick(w);
    // Two kicks before any wait are taken together by the next wait; the one after it runs to its
    // timeout again.
    plat_serial_waker_kick(w);
    EXPECT_LT(waited_ms(5000), 1000) << "kicked";
    EXPECT_GE(waited_ms(60), 50) << "the kicks were taken";
    int dev = ::open(plat_serial_peer(s).c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(dev, 0);
    termios t{};
    tcgetattr(dev, &t);
    cfmakeraw(&t);
    tcsetattr(dev, TCSANOW, &t);
    ASSERT_EQ(::write(dev, "x", 1), 1);
    EXPECT_LT(waited_ms(5000), 1000) << "bytes to read";
    // Takes the byte out, so that the waits below can't be ended by it.
    EXPECT_EQ(plat_serial_read(s, buf, sizeof buf), 1);
    ::close(dev);
    EXPECT_EQ(plat_serial_read(s, buf, sizeof buf), 0) << "the device closed its side";
    for (int i = 0; i < 3; ++i) EXPECT_LT(waited_ms(5000), 1000) << "looked at again soon";
    plat_serial_waker_free(w);
    plat_serial_close(s);
    plat_serial_set_mapping("COM7", "");
    std::filesystem::remove_all(root);
}

// A program that goes without removing its link (killed, or started again in place) leaves
// a link to a pty number the system hands to the next program that asks: the device side
// must not follow that link again until the link is made anew.
TEST(PlatSerial, DeviceFollowsALinkThatEndedOnlyOnceItIsMadeAnew) {
    char tmpl[] = "/tmp/qvd-serial-XXXXXX";
    const std::string root = mkdtemp(tmpl);
    const std::string link = root + "/COM1";
    // Makes a terminal pair, gives the device side's path through `slave` and returns the master
    // descriptor, which the caller must close. The device side can't be opened until grantpt and
    // unlockpt have run. EXPECT is used because ASSERT returns no value and would not compile in a
    // lambda that returns int.
    auto make_pty = [](std::string& slave) {
        int m = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        EXPECT_GE(m, 0);
        grantpt(m);
        unlockpt(m);
        char name[128] = {};
        ptsname_r(m, name, sizeof name);
        slave = name;
        return m;
    };
    std::string slave;
    int master = make_pty(slave);
    ASSERT_EQ(::symlink(slave.c_str(), link.c_str()), 0);
    PlatSerialDevice* d = plat_serial_device_open(link, nullptr);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(plat_serial_device_ready(d));
    ::close(master);  // the program is gone; its link stays
    char buf[16];
    int n = 0;
    // The end of the link may take a moment to show, so 0 is retried with 1 ms pauses until the
    // read gives something else.
    for (int i = 0; i < 100 && n == 0; ++i) {
        n = plat_serial_device_read(d, buf, sizeof buf);
        if (n == 0) usleep(1000);
    }
    EXPECT_EQ(n, -1) << "the link ended";
    std::string next;
    int other = make_pty(next);  // often the same number again
    EXPECT_FALSE(plat_serial_device_ready(d)) << "the old link is not followed into " << next;
    // The link is removed and created again even if `next` has the same text as the old target, so
    // a new link can't be told from the old one by its target alone.
    ASSERT_EQ(::unlink(link.c_str()), 0);
    ASSERT_EQ(::symlink(next.c_str(), link.c_str()), 0);
    EXPECT_TRUE(plat_serial_device_ready(d)) << "a link made anew is followed";
    ASSERT_EQ(::write(other, "ok", 2), 2);
    // n still holds -1 from the ended link, and the loop below runs only while it is 0.
    n = 0;
    for (int i = 0; i < 100 && n == 0; ++i) {
        plat_serial_device_wait(d, 10);
        n = plat_serial_device_read(d, buf, sizeof buf);
    }
    EXPECT_EQ(std::string(buf, size_t(n > 0 ? n : 0)), "ok");
    plat_serial_device_close(d);
    ::close(other);
    std::filesystem::remove_all(root);
}

TEST(PlatSerial, LoopbackSocketAndLostPeer) {
    int ls = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port number stays 0, so the system picks a free one at bind; it is read back before the
    // mapping is written.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(ls, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    ::getsockname(ls, reinterpret_cast<sockaddr*>(&a), &len);
    ::listen(ls, 1);
    plat_serial_set_mapping("COM5", "tcp:" + std::to_string(ntohs(a.sin_port)));
    // The socket is already listening, so the connection can wait in its queue until accept is
    // called on this same thread.
    PlatSerial* s = plat_serial_open("COM5");
    ASSERT_NE(s, nullptr);
    int peer = ::accept(ls, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    ASSERT_EQ(::send(peer, "abc", 3, 0), 3);
    EXPECT_EQ(read_some(s, 3), "abc");
    EXPECT_EQ(plat_serial_write(s, "xyz", 3), 3);
    // Three bytes are received into four zeroed ones, so the last remains the terminator that the
    // string comparison needs.
    char buf[4] = {};
    EXPECT_EQ(::recv(peer, buf, 3, MSG_WAITALL), 3);
    EXPECT_STREQ(buf, "xyz");
    ::close(peer);
    int r = 0;
    for (int i = 0; i < 100; ++i) {
        plat_serial_wait(s, 10);
        r = plat_serial_read(s, buf, sizeof buf);
        if (r < 0) break;
    }
    EXPECT_EQ(r, -1) << "a closed peer reads as a lost link";
    plat_serial_close(s);
    ::close(ls);
    plat_serial_set_mapping("COM5", "");
}

// Each refused open must return null, so there is no port to close here. Names are checked first,
// then mappings for a valid name.
TEST(PlatSerial, BadNamesAndMappingsOpenNothing) {
    EXPECT_EQ(plat_serial_open(nullptr), nullptr);
    EXPECT_EQ(plat_serial_open(""), nullptr);
    EXPECT_EQ(plat_serial_open("../COM1"), nullptr);
    plat_serial_set_mapping("COM6", "none");
    EXPECT_EQ(plat_serial_open("COM6"), nullptr);
    plat_serial_set_mapping("COM6", "tcp:notaport");
    EXPECT_EQ(plat_serial_open("COM6"), nullptr);
    plat_serial_set_mapping("COM6", "/dev/ttyS0");
    EXPECT_EQ(plat_serial_open("COM6"), nullptr) << "a host device path is not a mapping";
    plat_serial_set_mapping("COM6", "");
}

}  // namespace
