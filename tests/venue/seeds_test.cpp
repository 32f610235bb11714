#include <gtest/gtest.h>

#include <cstdlib>

#include "venue/lfs_stream.h"
#include "venue/lfs_wire.h"
#include "venue_util.h"
#include "zip_writer.h"

// Writes the fuzz seed corpora with the service's own writers when QVD_WRITE_FUZZ_SEEDS
// names the corpus folder (tests/fuzz/corpus).
TEST(VenueSeeds, WriteFuzzCorpus) {
    const char* dir = std::getenv("QVD_WRITE_FUZZ_SEEDS");
    if (!dir) GTEST_SKIP() << "QVD_WRITE_FUZZ_SEEDS not set";
    const std::string base = dir;
    auto data_frame = [](const std::string& text, const std::string& payload) {
        lfs::StreamRecord r;
        r.text = text;
        r.request_id = 3;
        r.payload = reinterpret_cast<const uint8_t*>(payload.data());
        r.payload_size = uint32_t(payload.size());
        std::string rec = lfs::lfs_record_encode(r);
        std::string body = lfs_data_body(rec.data(), rec.size());
        return lfs_frame(kLfsData, body.data(), body.size());
    };
    uint8_t hello[20] = {};
    hello[12] = 7;
    lfs::StreamRecord sync;
    sync.text = "sync_client -type 5";
    sync.request_id = 9;
    sync.kind = 5;
    std::string bcast_rec = lfs::lfs_record_encode(sync);
    std::string bcast = lfs_broadcast_body(bcast_rec.data(), bcast_rec.size());
    const std::pair<const char*, std::string> wire[] = {
        {"request", data_frame("get_image", std::string(8, '\1'))},
        {"hello_then_data", lfs_frame(kLfsHello, hello, 20) + std::string(4, '\0') + data_frame("ls *", "")},
        {"broadcast", lfs_frame(kLfsBroadcast, bcast.data(), bcast.size())},
        {"close", lfs_frame(kLfsClose, nullptr, 0)},
    };
    for (const auto& s : wire) put_file(base + "/venue_wire/" + s.first, s.second);
    ZipSpec desc{"d/e.txt", "descriptor entry"};
    desc.descriptor = true;
    const std::pair<const char*, std::string> zips[] = {
        {"two_entries", zip_archive({{"a/b.txt", "first entry"}, {"c.txt", "second"}})},
        {"descriptor", zip_archive({desc})},
        {"traversal", zip_archive({{"../x.txt", "x"}})},
    };
    for (const auto& s : zips) put_file(base + "/venue_unzip/" + s.first, s.second);
}
