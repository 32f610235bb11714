#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "input/serial_port.h"
#include "kulib/kulib.h"
#include "platform/clock.h"
#include "platform/serial.h"
#include "fakes/tmp_root.h"

namespace {

struct Listener {
    int fd = -1;
    int port = 0;
    Listener() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        ::listen(fd, 4);
        port = ntohs(a.sin_port);
    }
    ~Listener() { ::close(fd); }
};

TEST(SerialPort, ThreadMovesBytesThroughTheRings) {
    TmpRoot root;
    Listener l;
    plat_serial_set_mapping("COM1", "tcp:" + std::to_string(l.port));
    SerialSettings set{8, 1, 0, 5.0f};
    SerialRecord rec;
    ASSERT_EQ(serial_open(&rec, kSerialSelectorCard, &set), KU_OK);
    EXPECT_GE(rec.slot, 0);
    EXPECT_EQ(serial_open(&rec, kSerialSelectorCard, &set), KU_ERR_ALREADY);
    int dev = ::accept(l.fd, nullptr, nullptr);
    ASSERT_GE(dev, 0);
    ASSERT_EQ(serial_write(rec.slot, "\x05req", 4), 4);
    char buf[8] = {};
    ASSERT_EQ(::recv(dev, buf, 4, MSG_WAITALL), 4);
    EXPECT_EQ(std::string(buf, 4), "\x05req");
    ASSERT_EQ(::send(dev, "ACK!", 4, 0), 4);
    std::string got;
    for (int i = 0; i < 500 && got.size() < 4; ++i) {
        char b[8];
        int n = serial_read(rec.slot, b, sizeof b);
        if (n > 0) got.append(b, size_t(n));
        else plat_sleep_us(1000);
    }
    EXPECT_EQ(got, "ACK!");
    EXPECT_EQ(serial_set_baud(&rec, 2), KU_OK);
    EXPECT_EQ(serial_set_baud(&rec, 3), KU_ERR_ARG);
    serial_close(&rec);
    EXPECT_EQ(rec.slot, -1);
    EXPECT_EQ(serial_read(0, buf, sizeof buf), 0);
    ::close(dev);
    serial_shutdown();
    plat_serial_set_mapping("COM1", "");
}

// The serial thread's voluntary context switches so far (-1 when it is not found).
long serial_thread_switches() {
    DIR* d = ::opendir("/proc/self/task");
    if (!d) return -1;
    long out = -1;
    while (dirent* e = ::readdir(d)) {
        const std::string task = std::string("/proc/self/task/") + e->d_name;
        std::string comm;
        std::getline(std::ifstream(task + "/comm") >> std::ws, comm);
        if (comm != "serial") continue;
        std::ifstream status(task + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) out = std::stol(line.substr(24));
    }
    ::closedir(d);
    return out;
}

// A quiet port (a pseudo-terminal nobody has opened the other side of) has nothing to
// read: the thread waits on it instead of looking every millisecond, yet a device that
// comes later is read and a queued write goes out.
TEST(SerialPort, WithNoDeviceTheThreadIdlesAndStillCarriesBytes) {
    TmpRoot root;
    plat_serial_set_mapping("COM1", "pty");
    SerialSettings set{8, 1, 0, 5.0f};
    SerialRecord rec;
    ASSERT_EQ(serial_open(&rec, kSerialSelectorCard, &set), KU_OK);
    plat_sleep_us(50000);
    const long before = serial_thread_switches();
    ASSERT_GE(before, 0);
    plat_sleep_us(300000);
    const long idle = serial_thread_switches() - before;
    EXPECT_LT(idle, 100) << "a look every millisecond would be about 300";

    int dev = ::open((root.path + "/board/serial/COM1").c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(dev, 0);
    termios t{};
    tcgetattr(dev, &t);
    cfmakeraw(&t);
    tcsetattr(dev, TCSANOW, &t);
    ASSERT_EQ(::write(dev, "ENQ", 3), 3);
    std::string got;
    for (int i = 0; i < 500 && got.size() < 3; ++i) {
        char b[8];
        int n = serial_read(rec.slot, b, sizeof b);
        if (n > 0) got.append(b, size_t(n));
        else plat_sleep_us(1000);
    }
    EXPECT_EQ(got, "ENQ") << "the device that came later is read";
    ASSERT_EQ(serial_write(rec.slot, "ACK", 3), 3);
    std::string back;
    for (int i = 0; i < 500 && back.size() < 3; ++i) {
        pollfd p{dev, POLLIN, 0};
        ::poll(&p, 1, 1);
        char b[8];
        ssize_t n = ::read(dev, b, sizeof b);
        if (n > 0) back.append(b, size_t(n));
    }
    EXPECT_EQ(back, "ACK");
    ::close(dev);
    serial_close(&rec);
    serial_shutdown();
    plat_serial_set_mapping("COM1", "");
}

TEST(SerialPort, SlotsArgumentsAndThePortSwitch) {
    TmpRoot root;
    SerialSettings set{8, 1, 0, 5.0f};
    SerialSettings bad{9, 1, 0, 0.0f};
    SerialRecord r[4];
    EXPECT_EQ(serial_open(&r[0], 0, &bad), KU_ERR_ARG);
    EXPECT_EQ(serial_open(&r[0], 0, nullptr), KU_ERR_ARG);
    EXPECT_EQ(serial_open(&r[0], 42, &set), KU_ERR_ARG);
    EXPECT_STREQ(serial_port_name(kSerialSelectorCard), "COM1");
    EXPECT_STREQ(serial_port_name(kSerialSelectorTouch), "COM2");
    serial_port_switch(0x2);
    EXPECT_STREQ(serial_port_name(kSerialSelectorCard), "COM3");
    serial_port_switch(0);
    // Pseudo-terminals: three slots, then no room.
    for (const char* n : {"COM2", "COM3", "COM4", "COM5"}) plat_serial_set_mapping(n, "pty");
    EXPECT_EQ(serial_open(&r[0], kSerialSelectorTouch, &set), KU_OK);
    EXPECT_EQ(serial_open(&r[1], 3, &set), KU_OK);
    EXPECT_EQ(serial_open(&r[2], 4, &set), KU_OK);
    EXPECT_EQ(serial_open(&r[3], 2, &set), KU_ERR_OPEN);
    plat_serial_set_mapping("COM6", "none");
    serial_close(&r[2]);
    EXPECT_EQ(serial_open(&r[3], 5, &set), KU_ERR_OPEN) << "an absent port";
    EXPECT_EQ(serial_write(9, "x", 1), 0);
    serial_shutdown();
    for (const char* n : {"COM2", "COM3", "COM4", "COM5", "COM6"}) plat_serial_set_mapping(n, "");
}

}  // namespace
