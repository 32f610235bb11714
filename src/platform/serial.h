// Serial ports of the platform layer. A named port ("COM1") maps, by the
// setting QVD_SERIAL_<NAME>, to a pseudo-terminal ("pty", the default: an
// emulated device opens the slave side, whose path is linked at
// <root>/board/serial/<NAME>) or to a loopback socket ("tcp:PORT" connects to
// 127.0.0.1:PORT). "none" makes the port absent. Non-blocking byte streams.
#pragma once
#include <cstddef>
#include <string>

struct PlatSerial;
PlatSerial* plat_serial_open(const char* name);   // nullptr when absent or failed
void plat_serial_close(PlatSerial* s);
// Bytes read (0 when none waits), -1 when the other side has gone.
int plat_serial_read(PlatSerial* s, void* buf, size_t room);
// Bytes accepted (may be fewer than asked), -1 on a broken link.
int plat_serial_write(PlatSerial* s, const void* data, size_t n);
// Waits up to timeout_ms for bytes to read; true when some wait.
bool plat_serial_wait(PlatSerial* s, int timeout_ms);
bool plat_serial_set_baud(PlatSerial* s, int baud);
int plat_serial_baud(const PlatSerial* s);
// Where the other end is: the pty slave path or "127.0.0.1:PORT".
std::string plat_serial_peer(const PlatSerial* s);
// Overrides the setting of one port name (tests, tools); empty restores it.
void plat_serial_set_mapping(const char* name, const std::string& spec);
