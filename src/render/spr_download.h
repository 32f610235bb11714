// Sprite banks that a downloaded file can replace: six event banners, three advertisement
// banners and the stage picture bank. Their owners (the venue file store, the event
// schedule and game settings, the upload task) give the downloaded files, the event keys
// and records, the advertisement ids and the stage's download id with spr_downloads_set;
// until then nothing is downloaded. Downloaded banks are untrusted and go through the
// same checked loader as every bank.
#pragma once
#include <cstdint>
#include <map>
#include <string>

struct SprEventInfo {
    bool exists = false;
    bool downloaded_banner = false;
    int kind = 0;            // 0..15
    bool rule_test1 = false; // the event rules' first and second test of the kind
    bool rule_test2 = false;
    int kind_value = 0;      // the event rules' kind table value
};

struct SprDownloads {
    std::map<std::string, std::string> files;  // downloaded file name -> local path
    uint16_t schedule_keys[2] = {};             // event keys of slots 0 and 1 from the schedule
    uint16_t setting_keys[6] = {};              // event keys of the six slots from the game settings
    std::map<uint16_t, SprEventInfo> events;    // event records by key
    uint32_t advert_ids[3] = {};                // 0: the upload task has none for the slot
    uint32_t stage_id = 0;                      // the stage's download id, 0 none
};
void spr_downloads_set(const SprDownloads& downloads);
void spr_downloads_reset();  // nothing downloaded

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
