// Events' downloaded banners for a test: each event's record marks a downloaded banner and a
// one-sprite bank is written as its downloaded file of event slot 0 (its sprite is the
// banner) under a temporary file root; with one event `loaded`, the bank is loaded from the
// kept list at once. The downloads, the slot's bank, the file root and the folder go at the end.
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
        mark(d, key);
        if (loaded) {
            if (!write(d, key)) return;
            d.setting_keys[0] = key;
        }
        spr_downloads_set(d);
        if (loaded) spr_event_banks_load(false);
    }
    // Two events with downloaded banners for slot 0: `scheduled` the schedule's, `kept` the
    // settings' kept list's; neither bank is loaded yet.
    EventBanner(uint16_t scheduled, uint16_t kept) : key_(scheduled) {
        SprDownloads d;
        for (const uint16_t key : {scheduled, kept}) {
            mark(d, key);
            if (!write(d, key)) return;
        }
        d.schedule_keys[0] = scheduled;
        d.setting_keys[0] = kept;
        spr_downloads_set(d);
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
    static void mark(SprDownloads& d, uint16_t key) {
        SprEventInfo info;
        info.exists = true;
        info.downloaded_banner = true;
        d.events[key] = info;
    }
    // The one-sprite bank as the downloaded file of event slot 0 for key, under the file root
    // made on first use.
    bool write(SprDownloads& d, uint16_t key) {
        if (dir_.empty()) {
            char tmpl[] = "/tmp/qvd_banner_XXXXXX";
            if (!mkdtemp(tmpl)) return false;
            dir_ = tmpl;
            fs_init(dir_.c_str(), (dir_ + "/extend").c_str());
            std::filesystem::create_directories(dir_ + "/opt/rom/dl");
        }
        SprWriteBank b;
        TexsetTexture t;
        t.levels.push_back(spr_rgba_level(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF)));
        b.textures.push_back(t);
        b.sprites.push_back({"banner", 0, 0, 0, 4, 4});
        const std::vector<uint8_t> bytes = spr_write_bank(b);
        const std::string name = "event" + std::to_string(key);
        std::ofstream(dir_ + "/opt/rom/dl/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        d.files[std::string(spr_bank_name(65)) + std::to_string(key)] = "rom/dl/" + name;
        return true;
    }
    uint16_t key_;
    std::string dir_;
};
