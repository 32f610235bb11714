// Event, advertisement and stage banks loaded from downloaded files when present.
#include "render/spr_download.h"

#include <string>

#include "render/spr.h"

namespace {
// Chooses, for each event, advertisement and stage bank, between a downloaded file and the bank's
// ordinary one. Callers first hand over a snapshot of downloads, then run the load functions,
// which record the keys and ids whose downloaded file really loaded. The banner, icon and
// advertisement queries read those records, so their answers follow the last load or free, not the
// latest snapshot alone.
SprDownloads g_downloads;

SprEventInfo event_info(uint16_t key) {
    auto it = g_downloads.events.find(key);
    return it == g_downloads.events.end() ? SprEventInfo{} : it->second;
}

const int kEventBanks[6] = {65, 195, 196, 197, 198, 199};
const int kAdvertBanks[3] = {66, 189, 190};
constexpr int kStageBank = 200;

uint16_t g_event_keys[6];
uint32_t g_advert_ids[3];
int32_t g_shown[3] = {-1, -1, -1};
int g_size_class = 0;

// Loads a bank from a downloaded file when one exists for id; false when none was used.
bool load_downloaded(int bank, uint32_t id) {
    std::string path;
    if (id == 0 || !spr_downloaded_path(spr_bank_name(bank), id, &path)) return false;
    if (!spr_set_bank_path(bank, path.c_str())) return false;
    const bool ok = spr_load_bank(bank);
    // Runs after a failed load too, so the override lasts for this one load and the callers'
    // fallback does not inherit it.
    spr_set_bank_path(bank, nullptr);
    return ok;
}
}  // namespace

void spr_downloads_set(const SprDownloads& d) { g_downloads = d; }
void spr_downloads_reset() { g_downloads = SprDownloads{}; }

bool spr_downloaded_path(const char* base, uint32_t id, std::string* out) {
    if (!base || !out) return false;
    // The lookup name is the base name followed directly by the decimal id: base "x" with id 12
    // looks for "x12".
    auto it = g_downloads.files.find(std::string(base) + std::to_string(id));
    if (it == g_downloads.files.end()) return false;
    *out = it->second;
    return true;
}

void spr_event_banks_load(bool from_schedule) {
    for (int i = 0; i < 6; ++i) {
        // The schedule fills slots 0 and 1 only; slots 2 to 5 then get key 0 and load their
        // ordinary banks.
        uint16_t key = from_schedule ? (i < 2 ? g_downloads.schedule_keys[i] : 0) : g_downloads.setting_keys[i];
        // A failed download clears the key, so a nonzero stored key means that slot holds
        // downloaded art.
        if (key != 0 && !load_downloaded(kEventBanks[i], key)) key = 0;
        g_event_keys[i] = key;
        if (key == 0) spr_load_bank(kEventBanks[i]);
    }
}

void spr_event_banks_free() {
    for (int i = 0; i < 6; ++i) {
        spr_free_bank(kEventBanks[i]);
        g_event_keys[i] = 0;
    }
}

uint16_t spr_event_key(int slot) { return slot >= 0 && slot < 6 ? g_event_keys[slot] : 0; }

bool spr_event_has_banner(uint16_t key) {
    const SprEventInfo e = event_info(key);
    return e.exists && e.downloaded_banner;
}

int32_t spr_event_banner_id(uint16_t key) {
    if (key == 0 || !spr_event_has_banner(key)) return -1;
    for (int i = 0; i < 6; ++i)
        if (g_event_keys[i] == key) return int32_t(spr_make_id(kEventBanks[i], 0));
    return -1;
}

int32_t spr_player_icon_id(uint16_t key) {
    const SprEventInfo e = event_info(key);
    if (!e.exists) return -1;
    // With no slot holding this key the result is -1; the built-in icons below are not tried.
    if (e.downloaded_banner) return spr_event_banner_id(key);
    switch (e.kind_value) {
    case 2: return int32_t(spr_make_id(2, 178));
    case 3: return int32_t(spr_make_id(2, 183));
    case 5: return int32_t(spr_make_id(2, 180));
    default: break;
    }
    if (e.rule_test1) return int32_t(spr_make_id(2, 182));
    if (e.rule_test2) return int32_t(spr_make_id(2, 181));
    return int32_t(spr_make_id(2, 179));
}

void spr_advert_banks_load() {
    for (int k = 0; k < 3; ++k) {
        uint32_t id = g_downloads.advert_ids[k];
        if (id != 0 && !load_downloaded(kAdvertBanks[k], id)) id = 0;
        g_advert_ids[k] = id;
        if (id == 0) spr_load_bank(kAdvertBanks[k]);
    }
    int n = 0;
    g_shown[0] = g_shown[1] = g_shown[2] = -1;
    for (int k = 0; k < 3; ++k)
        if (g_advert_ids[k]) g_shown[n++] = int32_t(spr_make_id(kAdvertBanks[k], 0));
    // Two banners take the outer places: if only banks 66 and 190 were downloaded, {66, 190, -1}
    // becomes {66, -1, 190}, written as banks.
    if (n == 2) {
        g_shown[2] = g_shown[1];
        g_shown[1] = -1;
    }
    int height = 0;
    for (int32_t id : g_shown)
        if (id != -1) height += spr_get_height(uint32_t(id));
    // Two banners 138 high total 276 and give class 2; 277 would give 3.
    g_size_class = height == 0 ? 0 : height <= 138 ? 1 : height <= 276 ? 2 : 3;
}

void spr_advert_banks_free() {
    g_shown[0] = g_shown[1] = g_shown[2] = -1;
    g_size_class = 0;
    for (int k = 0; k < 3; ++k) {
        g_advert_ids[k] = 0;
        spr_free_bank(kAdvertBanks[k]);
    }
}

const int32_t* spr_advert_shown() { return g_shown; }
int spr_advert_size_class() { return g_size_class; }

bool spr_stage_bank_load() {
    const uint32_t id = g_downloads.stage_id;
    std::string path;
    // Unlike the event and advertisement loaders, this one loads no ordinary bank on failure;
    // false leaves that to the caller.
    if (id == 0 || !spr_downloaded_path(spr_bank_name(kStageBank), id, &path) || path.size() >= 128) return false;
    return load_downloaded(kStageBank, id);
}
