// Writes the demo cards rom/card/*.card (the reader emulator's deck) and a
// server-parameter record rom/card/server_param.bin. Stamps and versions are
// fixed so that the demo data set is the same on every build.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "card/cardfile.h"
#include "card/custom_fields.h"
#include "card/pdata.h"
#include "card/recmap.h"
#include "customize/cstm_table.h"
#include "customize/custom_data.h"
#include "card/servparam.h"
#include "core/genparam.h"
#include "result/event/sevs.h"
#include "result/results/rslt_prize_plan.h"
#include "romtool.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kDemoVersion = 0x05070000;   // 5.7.0
constexpr int kDemoTokenKind = 29;              // the lowest rank of token
constexpr uint16_t kDemoTokens = 5;

// The robot a registration gives (the starting customisation, its ownership bits placed by
// the demo item table), in one colour so that every build writes the same card, and the
// demo table's shelf of colours for its paint palette.
void put_starting_robot(CardRecord& rec) {
    const bool table = cstm_table_install(cstm_table_demo());
    CustomData cd;
    cstm_custom_data_init(&cd);
    for (int u = 0; u < 4; ++u) cd_set_u16(cd, cdoff::UNITS + 4 * size_t(u) + 2, 218);
    for (uint16_t c = CSTM_DEMO_SHELF_COLOUR_FIRST; c <= CSTM_DEMO_SHELF_COLOUR_LAST; ++c)
        cstm_owned_set(c, true, cd_info(cd));
    PlayerSaveRecord save;
    std::memcpy(save.b + cardofs::SAVE_CUSTOM, cd.b, sizeof cd.b);
    recmap_save_to_card_range(save, rec, cardofs::SAVE_CUSTOM, cardofs::SAVE_CUSTOM + sizeof cd.b);
    // Tokens enough for one exchange of the demo credit's offered weapon (its cost is 3 of them).
    const size_t counters = SAVE_STATS_BASE + pdstats::MATERIALS;
    bytes::put_u16le(save.b + counters + 2 * size_t(kDemoTokenKind), kDemoTokens);
    recmap_save_to_card_range(save, rec, counters, counters + 1);
    if (table) cstm_table_release();
}

// `web_reg_no` not 0: registered with the web service, so the card entry asks for the PIN
// the title server gives for it; `robot`: with the starting robot.
CardImage demo_image(uint32_t id, const char* name, uint32_t condition, uint32_t image_version,
                     uint32_t web_reg_no = 0, bool robot = false) {
    CardRecord rec;
    if (robot) {
        put_starting_robot(rec);
        // The demo pilot's title, which the plates show under the name.
        static const char kNick[] = "新人パイロット";
        static_assert(sizeof kNick <= 44, "the card's title field");
        std::memcpy(rec.b + cardofs::CARD_NICK, kNick, sizeof kNick);
    }
    card_rec_set_u32(rec, cardofs::GAME_VERSION, kDemoVersion);
    card_rec_set_u32(rec, cardofs::CARD_ID, id);
    card_rec_set_u32(rec, cardofs::CONDITION, condition);
    if (web_reg_no) {
        card_rec_set_u32(rec, cardofs::CARD_FLAGS, SAVE_FLAG_WEB);
        card_rec_set_u32(rec, cardofs::CARD_WEB_REG_NO, web_reg_no);
    }
    card_record_set_name(rec, name);
    card_seal(rec, true, true);
    CardImage img;
    card_image_build(rec, img, image_version);
    return img;
}

int write_cards(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    struct Demo {
        const char* file;
        CardFile card;
    };
    std::vector<Demo> demos;
    auto one = [](uint32_t id, CardImage img) {
        CardFile c;
        c.card_id = id;
        c.serial = id * 7u;
        c.blocks.push_back(img);
        return c;
    };
    demos.push_back({"blank.card", one(1001, CardImage())});
    demos.push_back({"valid.card", one(1002, demo_image(1002, "DEMO PILOT", 2, CARD_IMAGE_VERSION))});
    demos.push_back({"sealed.card", one(1003, demo_image(1003, "SEALED", 2 | 8, CARD_IMAGE_VERSION))});
    demos.push_back({"old.card", one(1004, demo_image(1004, "OLD FORMAT", 2, CARD_IMAGE_VERSION_OLD))});
    CardImage bad = demo_image(1005, "BAD CRC", 2, CARD_IMAGE_VERSION);
    bad.b[CARD_IMAGE_CRC_OFS] ^= 0x5A;
    demos.push_back({"badcrc.card", one(1005, bad)});
    CardFile two = one(1006, demo_image(1006, "OLD CARD", 2, CARD_IMAGE_VERSION));
    two.blocks.push_back(demo_image(1006, "NEW CARD", 2, CARD_IMAGE_VERSION));
    demos.push_back({"twoblocks.card", two});
    // The demo credit's card (data/demo): its PIN is the one data/demo's title-server answer
    // gives; its pilot has the robot a registration gives, so the customise lists and the
    // sortie's weapon plates show its parts and weapons.
    demos.push_back({"demo.card", one(1007, demo_image(1007, "DEMO PILOT", 2, CARD_IMAGE_VERSION, 77, true))});
    // Three pilots of their own for the cabinets of one machine (-p1..3): each its own card
    // id and name, registered like the demo card, so each card entry asks for the PIN the
    // title server gives.
    static const char* const kCabinetPilots[3] = {"PILOT ONE", "PILOT TWO", "PILOT THREE"};
    for (uint32_t k = 1; k <= 3; ++k) {
        static char file[3][16];
        std::snprintf(file[k - 1], sizeof file[k - 1], "cab%u.card", unsigned(k));
        const uint32_t id = 1010 + k;
        demos.push_back({file[k - 1], one(id, demo_image(id, kCabinetPilots[k - 1], 2, CARD_IMAGE_VERSION, 77, true))});
    }
    for (const Demo& d : demos) {
        if (!card_file_save(d.card, (dir / d.file).string())) {
            std::fprintf(stderr, "romtool card: cannot write %s\n", (dir / d.file).c_str());
            return 1;
        }
    }
    std::vector<uint8_t> block(GEN_PARAM_SIZE);
    gen_param_build_defaults(block.data());
    rslt_demo_gen_param(block.data());  // the results' lottery and scan-bonus chances
    sevs_demo_gen_param(block.data());  // one event of each report kind
    static ServerParamRecord rec;
    server_param_record_make(rec, block.data(), 1, 1, 1);
    FILE* f = std::fopen((dir / "server_param.bin").c_str(), "wb");
    bool ok = f && std::fwrite(rec.b, 1, sizeof rec.b, f) == sizeof rec.b;
    if (f) ok = std::fclose(f) == 0 && ok;
    return ok ? 0 : 1;
}

}  // namespace

int card_build(const fs::path&, const fs::path& rom) { return write_cards(rom / "card"); }

int card_run(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: romtool card OUTDIR\n");
        return 2;
    }
    return write_cards(argv[1]);
}
