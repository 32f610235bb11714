/*
 * Checks path mapping, directory creation, containment, the storage-root check and the guarded
 * file opens, mostly against real files and links in temporary directories. The mapping test sets
 * a storage root and then compares strings only. The containment, root and open tests each build a
 * small tree in a TmpDir, which removes it when the test ends, and they expect links to be judged
 * by where they lead.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/paths.h"

TEST(PlatPaths, DriveLettersMapUnderTheStorageRoot) {
    // The root's trailing slash must not be doubled in the results: "Y:/err.log" becomes
    // "/tmp/qvd-root/y/err.log".
    plat_set_storage_root("/tmp/qvd-root/");
    struct Case { const char* in; const char* out; };
    // A ".." stops at the drive's directory, so "Y:/../../etc/passwd" stays under "y". Names
    // without a drive letter get no root, only their backslashes turned.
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
    // mkdtemp fills in the X's in place, so tmpl must be a writable array and holds the real path
    // afterwards.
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

namespace {
// Tests put links to "/" in here. remove_all deletes a link itself without entering its target,
// and the error_code overload reports failures without throwing from the destructor.
struct TmpDir {
    std::string path;
    TmpDir() {
        char tmpl[] = "/tmp/qvd-paths-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TmpDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};
}  // namespace

// Containment works on resolved, normalised paths: a root of "/" holds nothing,
// and neither "//x", ".." nor a link leads out of a root.
TEST(PlatPaths, ContainmentOnResolvedPaths) {
    TmpDir t;
    const std::string r = t.path + "/root";
    ASSERT_TRUE(plat_make_dirs(r + "/a"));
    std::filesystem::create_symlink("/", r + "/up");
    std::filesystem::create_symlink(t.path, r + "/out");
    std::filesystem::create_symlink("/", t.path + "/slash");
    struct Case { std::string root, path; bool inside; };
    // "root2" shares the text prefix "root" but is a sibling, so comparing strings alone would
    // wrongly accept it. "/new/deeper" does not exist, so a missing tail must still resolve.
    // "/out/x" comes to t.path + "/x", one level above the root.
    const Case cases[] = {
        {r, r + "/a", true},
        {r, r + "//a/./b", true},
        {r, r + "/new/deeper", true},
        {r + "/", r + "/a", true},
        {r, r, false},
        {r, r + "/a/../..", false},
        {r, r + "/../root2/x", false},
        {r, r + "/out/x", false},
        {r, r + "/out", true},  // the link itself lies inside (it is removed as a link)
        {r, r + "/up/opt", false},
        {"/", "//opt", false},
        {"/", "/opt", false},
        {"//", "/opt", false},
        {t.path + "/slash", "/opt", false},
        {t.path + "/slash", t.path + "/slash/opt", false},
    };
    for (const auto& c : cases) EXPECT_EQ(plat_path_inside(c.root, c.path), c.inside) << c.root << " " << c.path;
    // canonical supplies the expected prefix because the temporary directory's own path may run
    // through a link.
    EXPECT_EQ(plat_resolve_path(r + "//a/../a/."), std::filesystem::canonical(r).string() + "/a");
}

// Refused, and only refused: no clear ever runs against these.
TEST(PlatPaths, StorageRootsTheProgramMayNotOwnAreRefused) {
    TmpDir t;
    std::filesystem::create_symlink("/", t.path + "/slash");
    std::filesystem::create_symlink("/.", t.path + "/slashdot");
    std::ofstream(t.path + "/file") << "x";
    std::string why;
    for (const std::string& root : {std::string("/"), std::string("//"), std::string("/tmp/.."), t.path + "/slash",
                                    t.path + "/slashdot", t.path + "/file", std::string()}) {
        // Cleared for each root, so a reason left by the previous one cannot satisfy the check
        // below.
        why.clear();
        EXPECT_FALSE(plat_storage_root_usable(root, &why)) << root;
        EXPECT_FALSE(why.empty()) << root;
    }
    EXPECT_TRUE(plat_storage_root_usable(t.path, &why)) << why;
    EXPECT_TRUE(plat_storage_root_usable(t.path + "/new/root", &why)) << why;  // made when missing
    EXPECT_TRUE(std::filesystem::is_directory(t.path + "/new/root"));
}

// Reads take regular files only and never block on a FIFO; writes never follow a link.
TEST(PlatPaths, RegularFilesOnlyAndNoFollowWrites) {
    TmpDir t;
    const std::string fifo = t.path + "/fifo", file = t.path + "/file", link = t.path + "/link";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(file) << "data";
    std::filesystem::create_symlink(file, link);
    EXPECT_EQ(plat_fopen_regular(fifo, "rb"), nullptr);
    EXPECT_EQ(plat_fopen_regular(t.path, "rb"), nullptr);
    EXPECT_EQ(plat_fopen_regular("/dev/zero", "rb"), nullptr);
    FILE* f = plat_fopen_regular(file, "rb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // Mode "w" through the link would empty the target, which the read of "data" further down
    // would reveal.
    EXPECT_EQ(plat_fopen_write_nofollow(link, "w"), nullptr);
    EXPECT_EQ(plat_fopen_write_nofollow(link, "a"), nullptr);
    EXPECT_EQ(plat_fopen_write_nofollow(fifo, "a"), nullptr);
    std::ifstream in(file);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "data");
    f = plat_fopen_write_nofollow(t.path + "/new", "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
}
