// Start-up values of the application core's and base services' globals. Each is an
// accessor over a function-local static, so no value depends on the order in which
// files are initialised.
#pragma once
#include <string>

namespace globals {

// The four file roots searched by the file layer, in order.
std::string& file_root(int i);  // 0 "opt", 1 "patch", 2 "extend", 3 "local"
constexpr int FILE_ROOT_COUNT = 4;
std::string& data_root();      // "."
std::string& ram_folder();     // "./ram"
std::string& work_folder();    // "."
std::string& extend_root();    // "."
std::string& log_folder();     // "dbg"
std::string& extend_image_name();      // "KTRX.extend"
std::string& extend_image_complete();  // "KTRX.extend.complete"
const char* debug_view_label(int i);   // "http:[upload]", "tstr:[matching]"
void reset();  // every value above back to its start-up value (the start-up moves the folders)

// Model-name patterns of the object-set loader: the first matching pattern gives the
// archive of a model name.
struct ModelArchivePattern {
    const char* pattern;
    const char* archive;
};
extern const ModelArchivePattern model_archive_patterns[];
extern const int model_archive_pattern_count;

}  // namespace globals
