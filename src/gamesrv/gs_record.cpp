// Packet recording: the start decision, the capture file and the UDP mirror.
#include "core/gamerule.h"
#include "gamesrv/gs_record.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/bytes.h"
#include "base/localtime.h"
#include "base/log.h"
#include "gamenet/net_sender.h"
#include "gamesrv/gs_internal.h"
#include "platform/net.h"
#include "platform/paths.h"

namespace gsm {
using namespace bytes;
namespace {

// The address field of the capture name: 127.0.0.1 as the standard address
// conversion gives it in memory on a little-endian host.
constexpr uint32_t kCaptureAddressField = 0x0100007F;

// Writes the 16 bytes in front of each recorded block, big-endian: word0 at 0, sequence at 4, room
// attribute at 8, length at 10, battle id at 12, then three zero bytes. The length is that of the
// block alone, without this header. The capture file and the mirror use the same layout and differ
// in word0 and sequence.
void put_record_header(uint8_t* h, uint32_t word0, uint32_t sequence, uint16_t room_attr, uint16_t length,
                       uint8_t battle_id) {
    put_u32be(h, word0);
    put_u32be(h + 4, sequence);
    put_u16be(h + 8, room_attr);
    put_u16be(h + 10, length);
    h[12] = battle_id;
    h[13] = h[14] = h[15] = 0;
}

}  // namespace

PacketSaveBase::~PacketSaveBase() = default;

bool PacketSaveBase::should_record(const GsGame& g) {
    const NetForm_GameRule& r = g.setting.rule;
    const uint32_t of = uint32_t(g.setting.option.flag);
    // The battle falls into one kind bit: 4 for option 0x10 with coop, 2 for 0x10 otherwise, 1 for
    // kind 0 without 0x10, 0x100 or 0x200. Anything else stays 0 and matches no mask. A
    // record_kinds of 6 therefore takes kinds 2 and 4.
    uint32_t k = 0;
    if ((of & 0x10) && r.battle_kind == kBattleKindCoop) k = 4;
    else if (of & 0x10) k = 2;
    else if (!(of & 0x100) && !(of & 0x200) && r.battle_kind == 0) k = 1;
    bool yes = (g.record_kinds & k) != 0;
    // A present user from the chosen place makes the battle recordable even when its kind is not
    // selected.
    if (!yes && g.record_place_id != 0) {
        for (int j = 0; j < g.users.joined_count && j < kUsers; ++j) {
            const JoinedUser& u = g.users.joined_users[j];
            if (u.present && u.entry.place_id == g.record_place_id) yes = true;
        }
    }
    // The stage filter applies last and can undo both reasons above; 0xFF accepts any stage.
    if (yes && g.record_stage != 0xFF) {
        const uint8_t stage = g.setting.valid ? g.stage : 0;
        yes = stage == g.record_stage;
    }
    return yes;
}

// Decides once per recording: state goes from 0 to 1 (recording) or 2 (declined), and later calls
// return until finish() sets it back to 0.
void PacketSaveBase::decide(const GsGame& g) {
    if (state != 0) return;
    if (should_record(g)) {
        state = 1;
        // These two go into each record header, so they must be set before the waiting blocks are
        // replayed.
        room_attr = g.room_attr;
        battle_id = uint8_t(g.round_count);
        start();
        std::vector<std::vector<uint8_t>> blocks;
        // Moved out first, so the replay walks a list that add() cannot change.
        blocks.swap(pending);
        for (const std::vector<uint8_t>& b : blocks) add(b.data(), b.size());
    } else {
        state = 2;
    }
    pending.clear();
}

// ---- capture file ----

void PacketSaveFile::start() {
    if (buffer) return;
    buffer.reset(new uint8_t[kCaptureBufferSize]);
    std::tm t{};
    time_get_local(&t);
    std::memset(header, 0, sizeof header);
    put_u16le(header, 2);
    // tm_year counts from 1900 and tm_mon from 0, hence the additions. This file header is
    // little-endian, unlike the record headers after it.
    put_u16le(header + 2, uint16_t(t.tm_year + 1900));
    header[4] = uint8_t(t.tm_mon + 1);
    header[5] = uint8_t(t.tm_mday);
    header[6] = uint8_t(t.tm_hour);
    header[7] = uint8_t(t.tm_min);
    header[8] = uint8_t(t.tm_sec);
    std::memcpy(buffer.get(), header, sizeof header);
    cursor = sizeof header;
}

void PacketSaveFile::add(const uint8_t* bytes, size_t length) {
    if (!buffer || !bytes || length == 0 || state != 1) return;
    // The length field is 16 bits: a longer block cannot be described, so it is dropped.
    if (length > 0xFFFF || cursor + kRecordHeaderSize + length >= kCaptureBufferSize) return;
    put_record_header(buffer.get() + cursor, 0xFFFFFFFFu, 0, room_attr, uint16_t(length), battle_id);
    std::memcpy(buffer.get() + cursor + kRecordHeaderSize, bytes, length);
    cursor += kRecordHeaderSize + length;
}

void PacketSaveFile::finish(uint8_t id) {
    // Cleared first, so that a path is left only after a complete write.
    last_path.clear();
    if (state == 1 && buffer) {
        // The new id affects the file name only; records already in the buffer keep the id they
        // were written with.
        battle_id = id;
        const std::string folder = packet_capture_folder();
        // The date and time in the name are read back from the header, so the two agree even if
        // the battle ends much later.
        if (!folder.empty() && plat_make_dirs(folder)) {
            char name[96];
            std::snprintf(name, sizeof name, "gmpkt_d%04d%02d%02d_t%02d%02d%02d_a%08x_r%04x_c%02x.bin",
                          int(get_u16le(header + 2)), header[4], header[5], header[6], header[7], header[8],
                          kCaptureAddressField, unsigned(room_attr), unsigned(battle_id));
            const std::string path = folder + "/" + name;
            if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
                const bool ok = std::fwrite(buffer.get(), 1, cursor, f) == cursor;
                // fclose comes first in the test so the file is closed even after a short write,
                // and its result counts because buffered data may fail only then.
                if (std::fclose(f) == 0 && ok) last_path = path;
                else log_print(11, "gamesrv: capture %s not written completely\n", path.c_str());
            } else {
                log_print(11, "gamesrv: capture %s cannot be opened\n", path.c_str());
            }
        }
    }
    // Runs on each path, also after a failure or a declined recording, so the object is ready for
    // the next decide().
    buffer.reset();
    cursor = 0;
    state = 0;
}

std::string packet_capture_folder() {
    const char* qu = std::getenv("QU_ROOT");
    // Without the variable there is no folder, and finish() then discards the capture.
    if (!qu || !*qu) return {};
    const std::string& root = plat_storage_root();
    const std::string folder = plat_join_confined(root, std::string(qu) + "/packet");
    if (folder.empty()) {
        log_print(11, "gamesrv: capture folder refused\n");
        return {};
    }
    return folder;
}

// ---- UDP mirror ----

PacketSaveSender::~PacketSaveSender() {
    // Covers deletion without finish(), which sets the socket to -1 after closing it.
    if (socket >= 0) plat_sock_close(socket);
}

bool PacketSaveSender::should_record(const GsGame& g) {
    // An address of all ones or port 0 means no target; decide() then declines and drops the
    // waiting blocks.
    return address != 0xFFFFFFFFu && port != 0 && PacketSaveBase::should_record(g);
}

void PacketSaveSender::start() {
    if (address == 0xFFFFFFFFu || port == 0) return;
    if (socket < 0) {
        socket = plat_sock_open(PlatSockKind::datagram);
        if (!plat_sock_valid(socket)) {
            // Recording stays in state 1, but add() sees the negative socket and sends nothing.
            socket = -1;
            return;
        }
    }
    sequence = 0;
}

void PacketSaveSender::add(const uint8_t* bytes, size_t length) {
    if (!bytes || length == 0) return;
    // Blocks that come before the decision are kept in order until decide() replays or drops them.
    if (state == 0) {
        pending.emplace_back(bytes, bytes + length);
        return;
    }
    if (state != 1 || socket < 0 || kRecordHeaderSize + length >= kMirrorDatagramMax) return;
    uint8_t buf[kMirrorDatagramMax];
    const uint8_t a[4] = {uint8_t(address >> 24), uint8_t(address >> 16), uint8_t(address >> 8), uint8_t(address)};
    // The address bytes go in reversed: 0x01020304 gives a = 1, 2, 3, 4 and the word 0x04030201.
    put_record_header(buf, uint32_t(a[3]) << 24 | uint32_t(a[2]) << 16 | uint32_t(a[1]) << 8 | a[0], sequence,
                      room_attr, uint16_t(length), battle_id);
    std::memcpy(buf + kRecordHeaderSize, bytes, length);
    plat_sock_sendto(socket, buf, kRecordHeaderSize + length, a, port);
    // Advances whatever the send returned, so a receiver can notice a lost datagram as a gap.
    // Blocks dropped for their size use no number.
    ++sequence;
}

void PacketSaveSender::finish(uint8_t) {
    if (socket >= 0) plat_sock_close(socket);
    socket = -1;
    state = 0;
}

// Any other kind gives null, which means no recording.
std::unique_ptr<PacketSaveBase> packet_save_create(const NetRecordingConfig& c) {
    if (c.kind == 1) return std::make_unique<PacketSaveFile>();
    if (c.kind == 2) return std::make_unique<PacketSaveSender>(c.address, c.port);
    return nullptr;
}

}  // namespace gsm
