// An event's downloaded banner for a test: the event's record marks a downloaded banner and,
// when `loaded`, a one-sprite bank written as the downloaded file of event slot 0 is loaded
// (its sprite is the banner) from a temporary file root. The downloads, the slot's bank, the
// file root and the folder go at the end.
#pragma once
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/file.h"
#include "render/spr.h"
#include "render/spr_download.h"
#include "render/spr_write.h"

class EventBanner {
public:
    EventBanner(uint16_t key, bool loaded) : key_(key) {
        SprDownloads d;
        SprEventInfo info;
        info.exists = true;
        info.downloaded_banner = true;
        d.events[key] = info;
        if (loaded) {
            SprWriteBank b;
            TexsetTexture t;
            t.levels.push_back(spr_rgba_level(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF)));
            b.textures.push_back(t);
            b.sprites.push_back({"banner", 0, 0, 0, 4, 4});
            const std::vector<uint8_t> bytes = spr_write_bank(b);
            char tmpl[] = "/tmp/qvd_banner_XXXXXX";
            if (!mkdtemp(tmpl)) return;
            dir_ = tmpl;
            fs_init(dir_.c_str(), (dir_ + "/extend").c_str());
            const std::string name = "event" + std::to_string(key);
            std::filesystem::create_directories(dir_ + "/opt/rom/dl");
            std::ofstream(dir_ + "/opt/rom/dl/" + name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            d.files = {{std::string(spr_bank_name(65)) + std::to_string(key), "rom/dl/" + name}};
            d.setting_keys[0] = key;
        }
        spr_downloads_set(d);
        if (loaded) spr_event_banks_load(false);
    }
    ~EventBanner() {
        spr_event_banks_free();
        spr_downloads_reset();
        if (dir_.empty()) return;
        fs_init();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    EventBanner(const EventBanner&) = delete;
    EventBanner& operator=(const EventBanner&) = delete;
    int32_t sprite() const { return spr_event_banner_id(key_); }

private:
    uint16_t key_;
    std::string dir_;
};
