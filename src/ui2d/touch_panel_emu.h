// An emulated touch-panel controller behind the device's port, in memory: it answers the
// commands of the wire format, sends touch reports when told, and can go silent, send
// garbage or split its bytes. The controller's model: it talks only at its own rate (mode
// 5 at 9600, mode 6 at 19200 once set); a reset drops it to 9600 and keeps its mode; the
// set-mode command answers, then moves it to mode 6 at 19200. For the tests and the
// headless demo.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "ui2d/touch_panel.h"

class TouchControllerEmu : public TouchPanelPort {
public:
    // mode 5 (9600) or 6 (19200).
    explicit TouchControllerEmu(int mode = 5);

    bool open() override { return present; }
    void close() override { opened = false; }
    int read(uint8_t* buf, int room) override;
    int write(const uint8_t* data, int n) override;
    void set_baud(int index) override { host_baud = index; }

    // A touch report (status bit 0 while touching).
    void report(bool touching, int x, int y, int z = 128);
    void send_raw(const std::vector<uint8_t>& bytes) { to_host.insert(to_host.end(), bytes.begin(), bytes.end()); }

    bool present = true;    // false: the port cannot be opened
    bool silent = false;    // answers nothing
    bool opened = true;
    int mode;               // 5 or 6
    int baud;               // 0 9600, 1 19200: the controller's rate
    int host_baud = 0;      // the rate the device asked for
    int max_read = 1 << 20; // bytes handed out per read (splits packets)
    std::string commands;   // letters of every command received, in order
    std::deque<uint8_t> to_host;

private:
    std::vector<uint8_t> from_host_;
    void answer(const uint8_t* p);
};
