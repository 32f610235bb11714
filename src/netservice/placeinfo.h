// Place information: name, region and country of every venue by its place id, fetched
// from the venue file server and kept in one table for the screens' lookups.
#pragma once
#include <string>

struct PlaceInfo {
    std::string place_name;
    std::string region_name;
    std::string country_name;
    bool marker = false;
};

void place_fetch_step();
// False for a null text or an unknown place id. The region and country names are
// written only when their index is known.
bool place_info_get(const char* place_id, PlaceInfo* out);
// Replaces the table with the places text (the answer after its 8-byte version).
void place_table_parse(const std::string& text);
void place_table_reset();
int place_fetch_state();
size_t place_table_size();
