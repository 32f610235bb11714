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
    // The same with a field of the writer's text form ("part NAME CELL", "box ...") in the
    // demo stage's place.
    bool open_text(const char* prefix, const std::string& text, std::string* err);
    void close();   // back to the old folder; the root removed
    void write_bytes(const std::string& rel, const std::vector<uint8_t>& bytes) const;
};

// A field-collision body for tests: a field of the writer's text form written in the demo
// stage's place, field collision started on it and its first part made a body (found by
// the default queries); close() undoes all of it.
struct TestField {
    DemoFieldRoot root;
    uint32_t body = 0;

    bool open(const std::string& text, std::string* err);
    void close();
};
