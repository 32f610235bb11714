// The demo stage's collision for tests: data/fld/test.txt turned by the project's own
// writer into rom/fld/fld_test.bin and flddb.bin under a temporary file root, which is
// also the current folder while it is open.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct DemoFieldRoot {
    std::string dir;
    std::filesystem::path old_cwd;

    // Makes the root ("/tmp/<prefix>XXXXXX") and writes the demo field; false with `err`.
    bool open(const char* prefix, std::string* err);
    void close();   // back to the old folder; the root removed
    void write_bytes(const std::string& rel, const std::vector<uint8_t>& bytes) const;
};
