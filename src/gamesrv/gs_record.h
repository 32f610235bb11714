// Packet recording of the battle server: a round's traffic into a capture file
// under the storage root, or mirrored record by record to a UDP listener.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct NetRecordingConfig;

namespace gsm {

class GsGame;

constexpr size_t kCaptureBufferSize = 0x1200000;
constexpr size_t kCaptureHeaderSize = 12;
constexpr size_t kRecordHeaderSize = 16;
constexpr size_t kMirrorDatagramMax = 2048;

class PacketSaveBase {
public:
    virtual ~PacketSaveBase();
    virtual bool should_record(const GsGame& server);
    virtual void start() = 0;
    virtual void add(const uint8_t* bytes, size_t length) = 0;
    virtual void finish(uint8_t battle_id) = 0;
    // The start decision after an entry: only while undecided.
    void decide(const GsGame& server);

    std::vector<std::vector<uint8_t>> pending;
    int state = 0;  // 0 undecided, 1 recording, 2 not recording
    uint16_t room_attr = 0;
    uint8_t battle_id = 0;
};

class PacketSaveFile : public PacketSaveBase {
public:
    void start() override;
    void add(const uint8_t* bytes, size_t length) override;
    void finish(uint8_t battle_id) override;
    size_t used() const { return cursor; }
    // Where finish wrote the capture ("" when nothing was written).
    std::string last_path;

    std::unique_ptr<uint8_t[]> buffer;
    size_t cursor = 0;
    uint8_t header[kCaptureHeaderSize] = {};
};

class PacketSaveSender : public PacketSaveBase {
public:
    PacketSaveSender(uint32_t address, uint16_t port) : address(address), port(port) {}
    ~PacketSaveSender() override;
    bool should_record(const GsGame& server) override;
    void start() override;
    void add(const uint8_t* bytes, size_t length) override;
    void finish(uint8_t battle_id) override;

    uint32_t address;  // a<<24|b<<16|c<<8|d; 0xFFFFFFFF none
    uint16_t port;
    int socket = -1;
    uint32_t sequence = 0;
};

// Kind 1 a capture file, kind 2 a mirror; null for any other configuration.
std::unique_ptr<PacketSaveBase> packet_save_create(const NetRecordingConfig& config);
// The capture folder: <storage root>/<QU_ROOT>/packet/, where QU_ROOT must be a
// relative path that does not climb out of the root; "" when unset or refused.
std::string packet_capture_folder();

}  // namespace gsm
