// Banks replaced by downloaded files: used when present and sound, the normal file
// otherwise; banner lists and size classes.
#include <gtest/gtest.h>

#include <map>

#include "base/bytes.h"
#include "support/gl_env_2d.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "render/spr_download.h"
#include "render/spr_write.h"

namespace {
// Checks which file ends up behind a sprite bank when a download may replace it. The files hold
// one sprite whose height marks their source: 10 for a normal file, 100 or 60 for a download. The
// download table is set first, then the event and advert banks are loaded, queried by slot or
// event key, and freed. Table and banks are shared state, so both are reset at the end.
SprEventInfo event(bool downloaded_banner) {
    SprEventInfo e;
    e.exists = true;
    e.downloaded_banner = downloaded_banner;
    e.kind_value = 3;
    return e;
}

SprWriteBank banner(float height) {
    SprWriteBank b;
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF)));
    b.textures.push_back(t);
    b.sprites.push_back({"banner", 0, 0, 0, 4, height});
    return b;
}
}  // namespace

TEST(SprDownload, DownloadedBanksWithFallback) {
    ui2d_use_root();
    spr_banks_reset();
    for (int bank : {65, 195, 196, 197, 198, 199, 66, 189, 190})
        ui2d_write_rom(std::string("rom/2d/") + spr_bank_name(bank), spr_write_bank(banner(10)));
    ui2d_write_rom("rom/dl/event17", spr_write_bank(banner(100)));
    std::vector<uint8_t> bad = spr_write_bank(banner(100));
    bytes::put_u32le(bad.data() + 0x10, 0xFFFF0000u);  // sprite records far outside the file
    ui2d_write_rom("rom/dl/event18", bad);
    ui2d_write_rom("rom/dl/ad5", spr_write_bank(banner(100)));
    ui2d_write_rom("rom/dl/ad6", spr_write_bank(banner(60)));
    SprDownloads d;
    d.files = {{"spr_event_ext.bin17", "rom/dl/event17"}, {"spr_event_ext2.bin18", "rom/dl/event18"},
               {"spr_advertise_ext.bin5", "rom/dl/ad5"}, {"spr_advertise_ext3.bin6", "rom/dl/ad6"}};
    // Three outcomes for three slots: 17 has a sound file, 18 a broken one, and 33 has no entry in
    // the file list.
    d.setting_keys[0] = 17, d.setting_keys[1] = 18, d.setting_keys[2] = 33;
    d.events = {{17, event(true)}, {18, event(true)}, {40, event(false)}};
    // Slot 1 gets no id, which is why it must later report -1 between two filled slots.
    d.advert_ids[0] = 5, d.advert_ids[2] = 6;
    spr_downloads_set(d);

    testing::internal::CaptureStderr();
    spr_event_banks_load(false);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(spr_event_key(0), 17);
    // An id is the bank number shifted up 16 bits plus the sprite index: 0x41 is bank 65 for slot
    // 0, 0xc3 is bank 195 for slot 1.
    EXPECT_EQ(spr_get_height(0x410000), 100);  // from the downloaded file
    EXPECT_EQ(spr_event_key(1), 0);            // refused download: the normal file
    EXPECT_EQ(spr_get_height(0xc30000), 10);
    EXPECT_EQ(spr_event_key(2), 0);            // no file for key 33
    EXPECT_EQ(spr_event_banner_id(17), 0x410000);
    EXPECT_EQ(spr_event_banner_id(18), -1);    // no slot holds it
    EXPECT_EQ(spr_event_banner_id(0), -1);
    EXPECT_EQ(spr_player_icon_id(40), int32_t(spr_make_id(2, 183)));
    EXPECT_EQ(spr_player_icon_id(99), -1);
    // Slots without a usable download must still hold one reference to their normal bank.
    for (int bank : {65, 195, 196, 197, 198, 199}) EXPECT_EQ(spr_bank_refs(bank), 1) << bank;

    spr_advert_banks_load();
    const int32_t* shown = spr_advert_shown();
    EXPECT_EQ(shown[0], 0x420000);
    EXPECT_EQ(shown[1], -1);
    EXPECT_EQ(shown[2], 0xbe0000);
    EXPECT_EQ(spr_advert_size_class(), 2);  // 100 + 60
    spr_advert_banks_free();
    spr_event_banks_free();
    EXPECT_EQ(spr_bank_refs(65), 0);
    EXPECT_EQ(spr_advert_shown()[0], -1);
    EXPECT_FALSE(spr_stage_bank_load());  // nothing downloaded for the stage
    spr_downloads_reset();
    spr_banks_reset();
}
