// Fuzz target: the bot data file. A refused file leaves nothing behind and says why; an
// accepted one holds only indices inside its tables and survives a write and re-read.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "bot/bot_view.h"
#include "bot/script/bot_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BotData d;
    std::string why;
    if (!bot_data_parse(data, size, &d, &why)) {
        if (why.empty() || !d.scripts.empty() || !d.actions.empty() || !d.profiles.empty()) std::abort();
        return 0;
    }
    const size_t na = d.actions.size(), ns = d.states.size();
    for (const BotDataAction& a : d.actions)
        if (a.id < 0 || size_t(a.id) >= na || a.script < 0 || size_t(a.script) >= d.scripts.size() ||
            a.pre.var >= BOT_VAR_COUNT || a.effect.op > 9)
            std::abort();
    for (const auto& l : d.action_sets)
        for (int32_t id : l)
            if (id <= 0 || size_t(id) >= na) std::abort();
    for (const auto& l : d.state_sets)
        for (int32_t id : l)
            if (id <= 0 || size_t(id) >= ns) std::abort();
    for (const BotDataProfile& p : d.profiles)
        for (int k = 0; k < 64; ++k)
            if (p[size_t(k)] < 0 || size_t(p[size_t(k)]) >= (k < 32 ? d.state_sets.size() : d.action_sets.size()))
                std::abort();
    const std::vector<uint8_t> img = bot_data_write(d);
    BotData e;
    if (!bot_data_parse(img.data(), img.size(), &e, &why)) std::abort();
    if (e.scripts != d.scripts || e.action_sets != d.action_sets || e.state_sets != d.state_sets ||
        e.actions.size() != na || e.profiles != d.profiles)
        std::abort();
    return 0;
}
