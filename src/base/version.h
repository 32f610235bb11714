// Version strings: the title version shown to people, the game versions written into
// records and compared between cabinets, the network version, build character and
// user version. Built once from defaults and the optional key=value files
// "rom/version.txt" and "version.txt"; read-only afterwards.
// Versions compare by packing their first four dotted numbers into 32 bits.
#pragma once
#include <cstdint>

struct VersionInfo {
    char title[64];            // "5.7.1.0" by default
    char short_title[64];      // three groups unless the files gave a 3-group title
    char dvd_game[64];         // "5.07.00" unless a file says otherwise
    char net_game[64];         // empty unless a file gives it
    char game[64];             // the version written into records
    int32_t build_number;      // -1 when none was given
    char build_character[64];
    char network[64];          // empty until version_minor_text fills it
    char user[64];
    int32_t sub_revision;      // 0; nothing sets it
    uint32_t revision;         // 11957, raised by "rom/revision.number"
    bool built;
};

void version_build_strings();
const VersionInfo& version_info();      // builds first
const char* version_title_text();       // builds first
const char* version_game_text();        // builds first
const char* version_minor_text();       // the network version, "%d.%02d" of the game version when none was given
// Splits "a.b.c.d": returns the number of groups; writes the outputs (each may be
// null) only when there are 1 to 4 groups. Non-digits are ignored.
int version_split(const char* text, int* v1, int* v2, int* v3, int* v4);
// Packs a.b.c.d as (a << 24) | (b & 0xFF) << 16 | (c & 0xFF) << 8 | (d & 0xFF);
// -1 for a text without any group; null packs the title version.
int32_t version_to_int(const char* text);
// -1, 0 or 1 comparing the packed versions under mask (0 means 0xFFFFFF00), signed.
int version_compare(const char* a, const char* b, uint32_t mask);

// The version files are looked up through the file layer's root search (fs_map_path).
// Forgets the built state so that the next query builds again (tests).
void version_reset();
