// Sprite banks that a downloaded file can replace: six event banners, three advertisement
// banners and the stage picture bank. The downloaded files, the event records, the
// advertisement ids and the stage's download id come from a seam until the venue file
// store, the event schedule and the upload task exist. Downloaded banks are untrusted and
// go through the same checked loader as every bank.
#pragma once
#include <cstdint>
#include <string>

struct SprEventInfo {
    bool exists = false;
    bool downloaded_banner = false;
    int kind = 0;            // 0..15
    bool rule_test1 = false; // the event rules' first and second test of the kind
    bool rule_test2 = false;
    int kind_value = 0;      // the event rules' kind table value
};

struct SprDownloadSource {
    virtual ~SprDownloadSource() = default;
    // Local path of a downloaded file of that name, false when the store does not hold it.
    virtual bool find_file(const std::string& name, std::string* path) { (void)name; (void)path; return false; }
    // Event key of slot i: from the schedule (slots 0 and 1 only) or from the game settings.
    virtual uint16_t event_key(int slot, bool from_schedule) { (void)slot; (void)from_schedule; return 0; }
    virtual SprEventInfo event_info(uint16_t key) { (void)key; return {}; }
    virtual uint32_t advert_id(int slot) { (void)slot; return 0; }  // 0 when the upload task has none
    virtual uint32_t stage_download_id() { return 0; }
};

void spr_set_download_source(SprDownloadSource* source);  // null restores the default (nothing downloaded)

bool spr_downloaded_path(const char* base_name, uint32_t id, std::string* out);
void spr_event_banks_load(bool from_schedule);
void spr_event_banks_free();
int32_t spr_event_banner_id(uint16_t key);
int32_t spr_player_icon_id(uint16_t key);
bool spr_event_has_banner(uint16_t key);
uint16_t spr_event_key(int slot);
void spr_advert_banks_load();
void spr_advert_banks_free();
const int32_t* spr_advert_shown();  // three banner ids, -1 empty
int spr_advert_size_class();
bool spr_stage_bank_load();
