// The controller's information pages: what each block says before and after the
// authentication, service texts that cannot steer the printer, and where the blocks
// and their boxes are drawn.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "netservice/ntau.h"
#include "netservice/nuct_pages.h"
#include "ui2d/txt.h"
#include "render/spr_queue.h"

namespace {

// venue and country must be real strings, never null: one goes to strncpy, the other is assigned
// to a std::string.
struct AuthFields {
    bool authenticated;
    int32_t status;
    const char* venue;
    const char* country;
    bool dlinstr;
};

// Fills the shared authentication state that the page texts are built from. Place id and URI are
// the same for every case, so differences in the output come from the five fields alone.
void set_auth(const AuthFields& f) {
    ntau::AuthState& s = ntau_state();
    s.enabled = true;
    s.authenticated = f.authenticated;
    s.last_status = f.status;
    // Copies at most size - 1 bytes and pads a shorter name with zeros. The last byte is not
    // written here; it is zero because clear_auth wipes the whole array.
    std::strncpy(s.venue_name, f.venue, sizeof s.venue_name - 1);
    s.country = f.country;
    s.place_id = "0123";
    s.dlinstr_ready = f.dlinstr;
    s.dlinstr_uri = "http://127.0.0.1/dl";
}

// The state outlives a test, so each case ends with this call.
void clear_auth() {
    ntau::AuthState& s = ntau_state();
    s.enabled = s.authenticated = s.dlinstr_ready = false;
    s.last_status = 0;
    std::memset(s.venue_name, 0, sizeof s.venue_name);
    s.country.clear();
    s.place_id = "FFFF";
    s.dlinstr_uri.clear();
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(NuctPages, AuthBlockFollowsTheAuthentication) {
    struct Case {
        const char* name;
        // The first case fills in venue, country and URI although authenticated is false, so their
        // absence shows that the flag hides them.
        AuthFields auth;
        // The last case lists only \x1b and \x1d, since the block uses \r and \n itself.
        std::vector<std::string> present, absent;
    } cases[] = {
        {"not authenticated", {false, 7, "Hall", "JPN", true},
         {"--- AUTH INFO ---\n", "AUTH \r: NG (7)\n", "place ip \r: 255.255.255.255\n", "broad band \r: false\n"},
         {"place \r: ", "auth time", "dlinstr"}},
        {"authenticated", {true, 0, "Hall", "JPN", true},
         {"AUTH \r: OK (0)\n", "place \r: Hall(0123)\n", "country \r: JPN\n", "dlinstr URI \r: http://127.0.0.1/dl\n",
          "auth time \r: "},
         {"NG"}},
        {"no download instruction", {true, 0, "Hall", "JPN", false}, {"upload host \r: \n"}, {"dlinstr"}},
        // Escape sequences and line controls from the service are shown, not obeyed.
        {"hostile service texts", {true, 0, "Hall\x1b" "C#FF0000\x1d" "X", "JP\nN\r", false},
         {"place \r: Hall?C#FF0000?X(0123)\n", "country \r: JP?N?\n"}, {"\x1b", "\x1d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_auth(c.auth);
        std::string auth, upload;
        nuct_info_texts(&auth, &upload);
        // EXPECT, not ASSERT, so a failing case still reaches clear_auth.
        for (const std::string& p : c.present) EXPECT_TRUE(has(auth, p)) << p;
        for (const std::string& p : c.absent) EXPECT_FALSE(has(auth, p)) << p;
        // Compared whole: this block is the same with or without authentication.
        EXPECT_EQ(upload, "--- NET UPLOAD INFO ---\nstatus \r: 0\n");
        clear_auth();
    }
}

TEST(NuctPages, BlocksSitOverTheirBoxes) {
    txt_layers_init();
    // Emptied before drawing, so every box found below comes from this one call.
    spr_queue_clear();
    nuct_info_draw();
    std::vector<const SprDraw*> boxes;
    for (int list = 0; list < SPR_LISTS; ++list)
        for (int i = 0; const SprDraw* r = spr_queue_node(false, list, i, nullptr); ++i)
            if (r->color == 0xC0000000u) boxes.push_back(r);
    // Must stop here on a mismatch, as the loop below indexes two entries.
    ASSERT_EQ(boxes.size(), 2u);
    // With the margin taken off, the texts start at (320, 32) and (320, 450).
    const float corners[2][2] = {{316, 28}, {316, 446}};  // 4 pixels round each block
    for (int b = 0; b < 2; ++b) {
        EXPECT_FLOAT_EQ(boxes[size_t(b)]->pos[0], corners[b][0]);
        EXPECT_FLOAT_EQ(boxes[size_t(b)]->pos[1], corners[b][1]);
        EXPECT_FLOAT_EQ(boxes[size_t(b)]->priority, 27.f);
        EXPECT_GT(boxes[size_t(b)]->scale[1], 12.f);  // at least one 12-pixel line and the margins
    }
    spr_queue_clear();
    txt_font_release_all();
}

}  // namespace
