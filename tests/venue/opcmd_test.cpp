#include <gtest/gtest.h>

#include <filesystem>

#include "netservice/nupl.h"
#include "netservice/nupl_session.h"
#include "venue/lfs_opcmd.h"
#include "venue/lfs_store.h"
#include "venue_util.h"

TEST(VenueOpcmd, EachCommandRunsOnce) {
    VenueDir d;
    lfs_set_storage_base(d.path);
    volatile bool refresh = false;
    lfs_install_operator_commands(true, &refresh);
    put_file(d / "lfs_client/a.bin", "a");
    put_file(d / "lfs_server/b.bin", "b");
    nupl_opcmd_dispatch({41, 1, 0});
    EXPECT_FALSE(std::filesystem::exists(d / "lfs_client/a.bin"));
    EXPECT_FALSE(std::filesystem::exists(d / "lfs_server/b.bin"));
    // The same command repeated by later answers does not run again.
    put_file(d / "lfs_client/c.bin", "c");
    nupl_opcmd_dispatch({41, 1, 0});
    EXPECT_TRUE(std::filesystem::exists(d / "lfs_client/c.bin"));
    nupl_opcmd_dispatch({42, 2, 0});
    EXPECT_TRUE(refresh);
    refresh = false;
    nupl_opcmd_dispatch({42, 2, 0});
    EXPECT_FALSE(refresh);
    EXPECT_EQ(nupl_opstate().exec_stat, 2);  // done
    // Once the server has stopped a refresh is not run, and not reported as done.
    lfs_install_operator_commands(false, nullptr);
    nupl_opcmd_dispatch({43, 2, 0});
    EXPECT_EQ(nupl_opstate().exec_stat, 0);
    nupl_opcmd_install(1, nullptr, nullptr);
    nupl_opcmd_install(2, nullptr, nullptr);
}
