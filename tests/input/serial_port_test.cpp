#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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
