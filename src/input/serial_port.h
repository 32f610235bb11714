// Serial ports of the input layer: up to three slots, serviced by one serial
// thread that moves bytes between the ports (platform/serial) and per-slot
// receive and send rings. The game reads and writes the rings.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int kSerialSlots = 3;
constexpr int kSerialSelectorCard = 0;     // the first serial port (card reader)
constexpr int kSerialSelectorTouch = -2;   // the touch panel's port

struct SerialSettings {
    int data_bits;     // 8
    int stop_bits;     // 1
    int parity;        // 0 none
    float parameter;   // read time-out hint in ms (the touch panel asks 5.0)
};

struct SerialRecord {
    int slot = -1;     // 0..2 while open
    int selector = 0;
    int baud_index = 0;
};

// 0 and rec->slot on success; -2 bad argument, -4 already open, -5 the port
// cannot be opened or no slot is free.
int serial_open(SerialRecord* rec, int selector, const SerialSettings* settings);
void serial_close(SerialRecord* rec);
int serial_read(int slot, void* buf, size_t room);          // bytes taken from the receive ring
int serial_write(int slot, const void* data, size_t count); // bytes queued
int serial_set_baud(SerialRecord* rec, int index);          // 0 9600, 1 19200, 2 38400
// The first serial port follows bit 1 of the operator's assignment word: set
// moves it from COM1 to COM3. Read at the next open.
void serial_port_switch(uint32_t assignment_word);
const char* serial_port_name(int selector);   // "COM1".. for a selector, "" when none
void serial_shutdown();                       // closes every slot and stops the thread
