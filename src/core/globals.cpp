#include "core/globals.h"

namespace globals {

namespace {

// The start-up values in one place: the accessors hand out its members, the reset puts a
// fresh one back.
struct Values {
    std::string roots[FILE_ROOT_COUNT] = {"opt", "patch", "extend", "local"};
    std::string data_root = ".";
    std::string ram_folder = "./ram";
    std::string work_folder = ".";
    std::string extend_root = ".";
    std::string log_folder = "dbg";
    std::string extend_image_name = std::string("KTRX") + ".extend";
    std::string extend_image_complete = extend_image_name + ".complete";
};

Values& values() {
    static Values v;
    return v;
}

}  // namespace

std::string& file_root(int i) {
    if (i < 0 || i >= FILE_ROOT_COUNT) i = FILE_ROOT_COUNT - 1;
    return values().roots[i];
}
std::string& data_root() { return values().data_root; }
std::string& ram_folder() { return values().ram_folder; }
std::string& work_folder() { return values().work_folder; }
std::string& extend_root() { return values().extend_root; }
std::string& log_folder() { return values().log_folder; }
std::string& extend_image_name() { return values().extend_image_name; }
std::string& extend_image_complete() { return values().extend_image_complete; }

void reset() { values() = Values{}; }

const char* debug_view_label(int i) {
    static const char* const labels[2] = {"http:[upload]", "tstr:[matching]"};
    return (i == 0 || i == 1) ? labels[i] : "";
}

#define CHA(series, letter) {"^cha_" series "_.+_" letter "[0-9]+_c[0-9][0-9][0-9]", "rom/objset/cha_" series "_" letter ".pfa"}
const ModelArchivePattern model_archive_patterns[] = {
    CHA("rba", "a"), CHA("rba", "b"), CHA("rba", "c"), CHA("rba", "d"), CHA("rba", "e"), CHA("rba", "f"),
    CHA("rba", "g"), CHA("rba", "h"), CHA("rba", "i"), CHA("rba", "j"), CHA("rbb", "k"), CHA("rba", "l"),
    CHA("rba", "m"), CHA("rbb", "n"), CHA("rba", "o"), CHA("rbb", "p"), CHA("rbb", "q"), CHA("rba", "r"),
    CHA("rba", "s"), CHA("rba", "t"), CHA("rba", "u"), CHA("rba", "v"), CHA("rba", "w"), CHA("rba", "x"),
    CHA("rbb", "y"), CHA("rba", "z"), CHA("rba", "aa"), CHA("rba", "ab"), CHA("rba", "ac"), CHA("rba", "af"),
    CHA("rba", "ag"),
    {"^osoprops_.+", "rom/objset/osoprops.pfa"},
    {"^osovehicle_.+", "rom/objset/osovehicle.pfa"},
    {"^osoenemy_.+", "rom/objset/osoenemy.pfa"},
    CHA("rbc", "z"), CHA("rbd", "y"),
};
#undef CHA
const int model_archive_pattern_count = int(sizeof model_archive_patterns / sizeof model_archive_patterns[0]);

}  // namespace globals
