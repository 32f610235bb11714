/*
 * Checks that a reset restores the start-up folder names, and that a model name is sent to the
 * right archive by the first pattern in the table that matches it.
 */
#include <gtest/gtest.h>

#include <regex.h>

#include <string>

#include "core/globals.h"

// The start-up moves the folders under the data root; the reset gives back what a fresh
// process starts with.
TEST(Globals, StartUpValues) {
    // The accessors return references, so assigning through them changes the global itself.
    globals::log_folder() = "./dbg";
    globals::file_root(3) = "elsewhere";
    globals::reset();
    EXPECT_EQ(globals::file_root(0), "opt");
    EXPECT_EQ(globals::file_root(3), "local");
    EXPECT_EQ(globals::ram_folder(), "./ram");
    EXPECT_EQ(globals::log_folder(), "dbg");
    EXPECT_EQ(globals::extend_image_complete(), "KTRX.extend.complete");
    EXPECT_STREQ(globals::debug_view_label(1), "tstr:[matching]");
}

TEST(Globals, ModelArchivePatternsPickTheFirstMatch) {
    ASSERT_EQ(globals::model_archive_pattern_count, 36);
    auto lookup = [](const std::string& name) -> std::string {
        for (int i = 0; i < globals::model_archive_pattern_count; ++i)
        {
            regex_t re;
            // A pattern that fails to compile is skipped before regfree, as there is nothing to
            // free.
            if (regcomp(&re, globals::model_archive_patterns[i].pattern, REG_EXTENDED | REG_NOSUB) != 0) continue;
            bool hit = regexec(&re, name.c_str(), 0, nullptr, 0) == 0;
            regfree(&re);
            if (hit) return globals::model_archive_patterns[i].archive;
        }
        return "";
    };
    EXPECT_EQ(lookup("cha_rba_body_a01_c001"), "rom/objset/cha_rba_a.pfa");
    EXPECT_EQ(lookup("cha_rbb_arm_k2_c123"), "rom/objset/cha_rbb_k.pfa");
    // The name ag7 also begins with a, so it must reach the ag archive and not be caught by the
    // pattern for a.
    EXPECT_EQ(lookup("cha_rba_leg_ag7_c010"), "rom/objset/cha_rba_ag.pfa");
    EXPECT_EQ(lookup("osovehicle_tank"), "rom/objset/osovehicle.pfa");
    EXPECT_EQ(lookup("cha_rbd_x_y1_c001"), "rom/objset/cha_rbd_y.pfa");
    EXPECT_EQ(lookup("nothing"), "");
}
