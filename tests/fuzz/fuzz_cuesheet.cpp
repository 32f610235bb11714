// Fuzz target: the cue-sheet reader, the voice table reader and the two-track music
// header; a sheet that parses is handed to the kit and every cue is played through the
// mixer briefly.
#include <cstdint>
#include <vector>

#include "sound/aix.h"
#include "sound/cuesheet.h"
#include "sound/kit.h"
#include "sound/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<CueData> cues;
    std::string err;
    adx_parse_voice_table(data, uint32_t(size));
    AixTracks tracks;
    aix_parse_header(data, size, size, &tracks, nullptr);
    if (!cuesheet_parse(data, size, cues, err)) return 0;
    std::vector<int> ids;
    for (const CueData& c : cues) ids.push_back(c.index);
    kit_sheet_set(1, std::move(cues));
    KitCuePlayer* p = kit_player_create();
    const float levels[8] = {1, 1, 1, 1, 0, 0, 0, 0};
    float out[256 * 4];
    for (size_t i = 0; i < ids.size() && i < 16; ++i) {
        kit_player_set_cue(p, 1, ids[i]);
        kit_player_set_levels(p, levels);
        kit_player_set_pitch(p, float(int(i) * 300 - 2400));
        kit_player_start(p);
        kit_mix(out, 256);
    }
    kit_player_release(p);
    kit_sheet_clear(1);
    return 0;
}
