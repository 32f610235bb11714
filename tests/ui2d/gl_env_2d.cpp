/*
 * Sets up one temporary file root, window and GL renderer for the whole test program, and offers
 * small helpers on top of them. SetUp fills the shared root and ready flag that the helpers read,
 * so they are of use only once the tests are running.
 */
#include "gl_env_2d.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/file.h"
#include "platform/window.h"
#include "render/gl_api.h"
#include "render/lifecycle.h"
#include "render/screen.h"

namespace {
bool g_ready = false;
std::string g_root;

class Env2d : public ::testing::Environment {
public:
    void SetUp() override {
        char tmpl[] = "/tmp/qvd-ui2d-XXXXXX";
        g_root = mkdtemp(tmpl);
        fs_init(g_root.c_str(), g_root.c_str());
        PlatWindowDesc d;
        d.width = 320;
        d.height = 240;
        // Returning here leaves the ready flag false, by which GL tests know to skip; the file
        // root is already usable.
        if (!plat_window_open(d) || !plat_gl_make_current_main()) return;
        screen_init(0);
        renderer_setup();
        g_ready = gle.GenFramebuffersEXT != nullptr && gle.GenProgramsARB != nullptr;
    }
    void TearDown() override {
        if (plat_window_is_open()) {
            renderer_teardown();
            plat_window_close();
        }
        std::error_code ec;
        std::filesystem::remove_all(g_root, ec);
    }
};
// Registered during static initialization, before the tests run; gtest takes ownership of the
// object and deletes it.
[[maybe_unused]] ::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new Env2d);
}  // namespace

bool ui2d_gl_ready() { return g_ready; }
const std::string& ui2d_root() { return g_root; }
void ui2d_use_root() { fs_init(g_root.c_str(), g_root.c_str()); }

void ui2d_pixel(int x, int y, unsigned char out[4]) {
    // Rows are packed without padding; y counts from the bottom.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, out);
}

void ui2d_write_rom(const std::string& rel, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path p = std::filesystem::path(g_root) / "opt" / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
