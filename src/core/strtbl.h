// String tables: display texts by 32-bit id (table number in bits 24..31, index
// in bits 0..23) from rom/string.bin, with per-table blocks that other data
// files may embed after the marker "=STRTBL MARKER=".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

void strtbl_load_begin();
// True while the load is pending. False once loaded, and also once the load has
// failed (see strtbl_load_failed), so that a start-up loop always ends.
bool strtbl_load_poll();
// The load of rom/string.bin ended without a usable table image.
bool strtbl_load_failed();
bool strtbl_loaded();
// The start-up's load: begins the read and steps the file requests (1 ms apart)
// until the poll ends. False when rom/string.bin could not be loaded; the
// start-up then fails instead of waiting for ever.
bool strtbl_load_at_startup();
// Queues the string tables' own request as a whole-file load (its path set by
// strtbl_load_begin); false when there is no request.
bool file_req_queue_strtbl();
void strtbl_register(const uint8_t* data, const uint8_t* end, int table);
const char* strtbl_get(uint32_t id);
void strtbl_free();

// Writers (romtool and tests). tables[t] for t = 0..8; an empty vector is an absent table.
std::vector<uint8_t> strtbl_write(const std::vector<std::vector<std::string>>& tables);
// An embedded block: marker, count, array offset, then the strings.
std::vector<uint8_t> strtbl_write_block(const std::vector<std::string>& strings);
