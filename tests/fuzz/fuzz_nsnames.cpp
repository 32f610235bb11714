// Fuzz target for the name files of the title-server client: the first byte picks the
// reader, the rest is its input. 0: the nickname table file; 1: a fetched nickname
// answer; 2: a fetched NG-word list, then a typed text checked against it; 3: a typed
// text against the built-in words; 4: a places text. Reads must stay inside the input
// and a match's range must lie inside the typed text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/task.h"
#include "netservice/ngword.h"
#include "netservice/nickname.h"
#include "netservice/placeinfo.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

void touch_parts() {
    std::string t;
    for (int i : {0, 1, 255, 256, 511, 512, 600, 800, 1023, 1024, 1300, 1535, 1536, 2047, 2048})
        if (nickname_get_part_text(i, &t)) check(t.size() < (1u << 24));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = [] {
        task_system_init();
        nickname_task_open();
        run_tasks();
        return true;
    }();
    (void)started;
    if (size == 0) return 0;
    const uint8_t mode = data[0];
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (mode % 5) {
    case 0:
        nickname_table_load(data + 1, size - 1);
        touch_parts();
        break;
    case 1:
        nickname_parse_parts(rest);
        touch_parts();
        break;
    case 2: {
        const size_t cut = rest.find('\n');
        ngword_set_fetched_text(rest.substr(0, cut));
        const std::string typed = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
        int32_t range[2] = {0, 0};
        const std::string hit = ngword_find(typed.c_str(), range);
        const std::string shown = typed.c_str();
        check(range[0] >= 0 && range[0] <= range[1] && size_t(range[1]) <= shown.size());
        if (range[1] > range[0]) check(shown.compare(size_t(range[0]), hit.size(), hit) == 0);
        ngword_set_fetched_text("");
        break;
    }
    case 3: {
        check(ngword_find(rest.c_str(), nullptr).size() <= 255);
        ngword_is_blank(rest.c_str());
        ngword_normalize_text(rest.c_str());
        break;
    }
    default: {
        place_table_parse(rest);
        PlaceInfo p;
        place_info_get(rest.c_str(), &p);
        break;
    }
    }
    return 0;
}
