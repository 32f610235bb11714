// The operator's view of a card: `cardrd --dump` prints the demo card's fields by name (the
// secrets only as set or not), `cardrd --diff` the fields a change touched, with diff's exit
// codes; a file that is no card is refused.
#include <gtest/gtest.h>
#include "support/test_paths.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "base/bytes.h"
#include "card/cardfile.h"
#include "card/cardrec.h"
#include "e2e/program.h"

namespace fs = std::filesystem;

namespace {

struct ToolRun {
    std::string out;
    int code = -1;
};

ToolRun cardrd(const std::string& args) {
    ToolRun r;
    const std::string cmd = test_cardrd() + " " + args + " 2>&1";
    FILE* f = ::popen(cmd.c_str(), "r");
    if (!f) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) r.out.append(buf, n);
    const int st = ::pclose(f);
    r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

}  // namespace

TEST(CardrdTool, DumpsAndDiffsACardFileByFieldName) {
    Program p;
    const std::string before = p.dir() + "/before.card", after = p.dir() + "/after.card";
    fs::copy_file(p.dir() + "/rom/card/demo.card", before);

    const ToolRun dump = cardrd("--dump " + before);
    ASSERT_EQ(dump.code, 0) << dump.out;
    for (const char* line : {"file.card_id = 1007\n", "card_id = 1007\n", "name = \"DEMO PILOT\"\n", "status = 0x",
                             "total_round[0] = ", "total_win[3] = ", "total_playtime = ", "experience = ",
                             "level = ", "materials[31] = ", "play_count = ", "write_count = ", "access_no = (",
                             "security_code = ("})
        EXPECT_NE(dump.out.find(line), std::string::npos) << line << "\n" << dump.out;
    EXPECT_EQ(dump.out.find("0472"), std::string::npos) << "the PIN printed";

    // The same card: nothing differs.
    const ToolRun same = cardrd("--diff " + before + " " + before);
    EXPECT_EQ(same.code, 0) << same.out;
    EXPECT_EQ(same.out, "");

    // A battle's worth of change: rounds, wins and play time of the co-operative row.
    CardFile f;
    ASSERT_TRUE(card_file_load(f, before));
    CardRecord rec;
    ASSERT_TRUE(card_block_status(f.blocks[0], &rec) & cardstat::VALID);
    const uint32_t rounds = bytes::get_u32le(rec.b + 1468 + 36 * 3);
    bytes::put_u32le(rec.b + 1468 + 36 * 3, rounds + 1);
    bytes::put_u32le(rec.b + 1112, bytes::get_u32le(rec.b + 1112) + 95);
    card_seal(rec, true, true);
    card_image_build(rec, f.blocks[0]);
    ASSERT_TRUE(card_file_save(f, after));
    const ToolRun diff = cardrd("--diff " + before + " " + after);
    EXPECT_EQ(diff.code, 1) << diff.out;
    EXPECT_NE(diff.out.find("total_round[3]: " + std::to_string(rounds) + " -> " + std::to_string(rounds + 1) + "\n"),
              std::string::npos)
        << diff.out;
    EXPECT_NE(diff.out.find("total_playtime: "), std::string::npos) << diff.out;
    EXPECT_NE(diff.out.find("crc: "), std::string::npos) << diff.out;
    EXPECT_EQ(std::count(diff.out.begin(), diff.out.end(), '\n'), 3) << diff.out;

    // Not a card file, a missing one, a wrong count of arguments.
    const std::string junk = p.write_file("junk.card", "not a card");
    EXPECT_EQ(cardrd("--dump " + junk).code, 2);
    EXPECT_EQ(cardrd("--diff " + before + " " + p.dir() + "/missing.card").code, 2);
    EXPECT_EQ(cardrd("--diff " + before).code, 2);
}
