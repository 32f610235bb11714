// The screens suite's file root: one temporary folder per process, removed at exit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/file.h"
#include "hud/battle_art.h"
#include "hud/wipe.h"
#include "screens/screens_wipe.h"
#include "ui2d/aet.h"
#include "ui2d/aet_write.h"
#include "screens/entry_fixture.h"

namespace {
// Empty until the environment's SetUp runs, so the helpers below are usable only from inside a
// running test.
std::string g_root;

class RootEnv : public ::testing::Environment {
public:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X's in place.
        char tmpl[] = "/tmp/qvd-screens-XXXXXX";
        g_root = mkdtemp(tmpl);
        fs_init(g_root.c_str(), (g_root + "/extend").c_str());
    }
    void TearDown() override {
        // Flushed before the removal, while the folder still exists.
        fs_flush_pending(fs_state());
        std::error_code ec;
        // With the error code passed in, a failed removal doesn't throw and is ignored.
        std::filesystem::remove_all(g_root, ec);
    }
};
// Registered during static initialisation, before the tests run; googletest owns and deletes the
// object.
[[maybe_unused]] ::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new RootEnv);
}  // namespace

void entry_use_root() { fs_init(g_root.c_str(), (g_root + "/extend").c_str()); }

// Paths land under the root's opt folder: "rom/2d/a" becomes <root>/opt/rom/2d/a. An existing file
// is overwritten.
void entry_write_rom(const std::string& rel, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path p = std::filesystem::path(g_root) / "opt" / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void screens_wipe_open() {
    entry_use_root();
    entry_write_rom(std::string("rom/2d/") + kAetBankNames[2], aet_write(battle_art_common_bank({})));
    aet_load_bank(2);  // false when some test loaded it already
    // The layout is looked up because the load's result can't tell failure from already loaded.
    if (!aet_find_scene(kWipeLayout)) ADD_FAILURE() << "the wipe's layout bank";
    wipe_task_open();
}
