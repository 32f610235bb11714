/*
 * Turns field text into collision files under a fresh temporary root, then starts field collision
 * on them and makes a body. The files must be written before collision starts, and teardown runs
 * in reverse. The working directory is process-wide, so it stays changed until the root is closed.
 */
#include "support/demo_field.h"
#include "support/test_paths.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/dbhd.h"
#include "base/file.h"
#include "model/fldcol.h"
#include "model/fldcol_write.h"

bool DemoFieldRoot::open(const char* prefix, std::string* err) {
    std::ifstream in(test_source_dir() + "/data/fld/test.txt");
    std::ostringstream text;
    text << in.rdbuf();
    return open_text(prefix, text.str(), err);
}

bool DemoFieldRoot::open_text(const char* prefix, const std::string& text, std::string* err) {
    // mkdtemp overwrites the six X's in place, so it needs this writable string.
    std::string tmpl = std::string("/tmp/") + prefix + "XXXXXX";
    if (!mkdtemp(tmpl.data())) {
        if (err) *err = "no temporary folder";
        return false;
    }
    dir = tmpl;
    old_cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    fs_init(dir.c_str(), (dir + "/extend").c_str());
    std::vector<FldWriteMesh> meshes;
    std::string why;
    if (!fldcol_parse_text(text, meshes, why)) {
        // By now the folder exists and is current, so close() is still needed after this failure.
        if (err) *err = why;
        return false;
    }
    write_bytes("rom/fld/fld_test.bin", fldcol_write_file(meshes));
    DbhdEntries names;
    // The mesh's index fills the low 16 bits under a fixed 2: the second mesh gets 0x20001.
    for (size_t i = 0; i < meshes.size(); ++i) names.emplace_back(meshes[i].name, int32_t(2u << 16 | uint32_t(i)));
    write_bytes("rom/fld/flddb.bin", dbhd_write_hashed(names, 2));
    return true;
}

void DemoFieldRoot::close() {
    // An empty dir means nothing was opened or it is already closed, so repeat calls do nothing.
    if (dir.empty()) return;
    std::filesystem::current_path(old_cwd);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    dir.clear();
}

void DemoFieldRoot::write_bytes(const std::string& rel, const std::vector<uint8_t>& bytes) const {
    const std::filesystem::path p = dir + "/opt/" + rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool TestField::open(const std::string& text, std::string* err) {
    if (!root.open_text("qvd_field_", text, err)) return false;
    fldcol_init();
    body = fldcol_body_create_part(2, 0, 0xFFFFFFFFu);
    if (!body && err) *err = "no body of part 0";
    return body != 0;
}

void TestField::close() {
    // Body 0 means none was made, as after a failed open().
    if (body) fldcol_body_destroy(body);
    body = 0;
    fldcol_shutdown();
    root.close();
}
