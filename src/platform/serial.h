// Serial ports of the platform layer. A named port ("COM1") maps, by the
// setting QVD_SERIAL_<NAME> (cabinet K of a shared machine: QVD_SERIAL_<NAME>_<K>
// first), to a pseudo-terminal ("pty", the default: an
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
// Wakes a thread in plat_serial_wait_any from another thread (queued bytes to send).
struct PlatSerialWaker;
PlatSerialWaker* plat_serial_waker_new();  // nullptr when the system refuses one
void plat_serial_waker_free(PlatSerialWaker* w);
void plat_serial_waker_kick(PlatSerialWaker* w);
// Waits until one of the ports has bytes to read or its link changes, one of those with
// want_write set can take bytes, the waker is kicked, or timeout_ms passes. A port whose
// device is absent is not waited on: it is looked at again after at most 10 ms.
void plat_serial_wait_any(PlatSerial* const* ports, const bool* want_write, int n, PlatSerialWaker* w, int timeout_ms);
// Waits up to timeout_ms for bytes to read; true when some wait.
bool plat_serial_wait(PlatSerial* s, int timeout_ms);
bool plat_serial_set_baud(PlatSerial* s, int baud);
int plat_serial_baud(const PlatSerial* s);
// Where the other end is: the pty slave path or "127.0.0.1:PORT".
std::string plat_serial_peer(const PlatSerial* s);
// Overrides the setting of one port name (tests, tools); empty restores it.
void plat_serial_set_mapping(const char* name, const std::string& spec);
// The setting a port name takes when neither an override nor the environment
// (QVD_SERIAL_<NAME>) gives one; "pty" unless the program set another.
void plat_serial_set_default(const char* name, const std::string& spec);
// The setting in force for a port name ("pty", "tcp:PORT", "none", or a value a
// device layer reads itself, such as the touch panel's "mouse").
std::string plat_serial_mapping(const char* name);

// The device side of a port, for emulated devices (the card reader tool, tests): the
// pseudo-terminal's slave path (as linked at <root>/board/serial/<NAME>) or "tcp:PORT"
// (listens on 127.0.0.1:PORT for the program's link). The program may come and go: a
// link that ends is closed, and plat_serial_device_ready opens it again when the path
// reappears or the program connects again.
struct PlatSerialDevice;
// nullptr (with *error) for a malformed spec or a port that cannot be listened on; a
// path that does not exist yet is not an error.
PlatSerialDevice* plat_serial_device_open(const std::string& spec, std::string* error);
void plat_serial_device_close(PlatSerialDevice* d);
// True while a link is up; otherwise tries once to make one (no wait).
bool plat_serial_device_ready(PlatSerialDevice* d);
// Bytes read (0 when none waits), -1 when the link ended (it is closed then).
int plat_serial_device_read(PlatSerialDevice* d, void* buf, size_t room);
// Writes all bytes unless the link ends; false then.
bool plat_serial_device_write(PlatSerialDevice* d, const void* data, size_t n);
// Waits up to timeout_ms for bytes (or for the program to connect); true when some wait.
bool plat_serial_device_wait(PlatSerialDevice* d, int timeout_ms);
