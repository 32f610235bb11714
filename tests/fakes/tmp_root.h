// A fresh storage root per test, removed afterwards.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/paths.h"

struct TmpRoot {
    std::string path;
    TmpRoot() {
        char tmpl[] = "/tmp/qvd-kulib-XXXXXX";
        path = mkdtemp(tmpl);
        plat_set_storage_root(path);
    }
    ~TmpRoot() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};
