#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "platform/paths.h"

TEST(PlatPaths, DriveLettersMapUnderTheStorageRoot) {
    plat_set_storage_root("/tmp/qvd-root/");
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"Y:/err.log", "/tmp/qvd-root/y/err.log"},
        {"W:/", "/tmp/qvd-root/w/"},
        {"C:\\dir\\file.bin", "/tmp/qvd-root/c/dir/file.bin"},
        {"y:/dbg/./qvd.log", "/tmp/qvd-root/y/dbg/qvd.log"},
        {"Y:/../../etc/passwd", "/tmp/qvd-root/y/etc/passwd"},
        {"Y:/a/../b", "/tmp/qvd-root/y/b"},
        {"rom/string.bin", "rom/string.bin"},
        {"rom\\2d\\spr.bin", "rom/2d/spr.bin"},
    };
    for (const auto& c : cases) EXPECT_EQ(plat_map_path(c.in), c.out) << c.in;
}

TEST(PlatPaths, MakeDirsCreatesEveryLevel) {
    char tmpl[] = "/tmp/qvd-paths-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string deep = std::string(tmpl) + "/a/b/c";
    EXPECT_TRUE(plat_make_dirs(deep));
    EXPECT_TRUE(plat_make_dirs(deep));  // existing is fine
    struct stat st;
    EXPECT_EQ(stat(deep.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    std::string cmd = std::string("rm -rf ") + tmpl;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
}
