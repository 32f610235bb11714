#include "core/globals.h"

namespace globals {

std::string& file_root(int i) {
    static std::string roots[FILE_ROOT_COUNT] = {"opt", "patch", "extend", "local"};
    if (i < 0 || i >= FILE_ROOT_COUNT) i = FILE_ROOT_COUNT - 1;
    return roots[i];
}
std::string& data_root() { static std::string s = "."; return s; }
std::string& ram_folder() { static std::string s = "./ram"; return s; }
std::string& work_folder() { static std::string s = "."; return s; }
std::string& extend_root() { static std::string s = "."; return s; }
std::string& log_folder() { static std::string s = "dbg"; return s; }
std::string& extend_image_name() { static std::string s = std::string("KTRX") + ".extend"; return s; }
std::string& extend_image_complete() { static std::string s = extend_image_name() + ".complete"; return s; }

void reset() {
    const char* const roots[FILE_ROOT_COUNT] = {"opt", "patch", "extend", "local"};
    for (int i = 0; i < FILE_ROOT_COUNT; ++i) file_root(i) = roots[i];
    data_root() = ".";
    ram_folder() = "./ram";
    work_folder() = ".";
    extend_root() = ".";
    log_folder() = "dbg";
    extend_image_name() = std::string("KTRX") + ".extend";
    extend_image_complete() = extend_image_name() + ".complete";
}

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
