/*
 * Points the file system at a fresh temporary folder, writes the table and dictionary files into
 * it, and only then runs the loaders that read them. The destructor unloads in the reverse order
 * of loading and deletes the folder last.
 */
#include "support/name_dicts.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include <stdlib.h>

#include "base/file.h"
#include "model/objfile_write.h"
#include "render/objset.h"
#include "model/scnobj.h"
#include "render/spr.h"

namespace {
void write(const std::string& root, const char* rel, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path p = root + "/opt/" + rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
}  // namespace

ScopedNameDicts::ScopedNameDicts(const TestNameDicts& names) {
    char tmpl[] = "/tmp/qvd_names_XXXXXX";
    // mkdtemp replaces the X's in place, so the template has to be a writable array, not a string
    // literal.
    dir_ = mkdtemp(tmpl);
    fs_init(dir_.c_str(), (dir_ + "/extend").c_str());
    write(dir_, "rom/objset/objset.bin", objset_table_write({}));
    write(dir_, "rom/objset/objdb.bin", dbhd_write_hashed(names.objects, 2));
    write(dir_, "rom/objset/texdb.bin", dbhd_write_hashed(names.textures, 2));
    write(dir_, "rom/oso/osodb.bin", dbhd_write_hashed(names.props, 2));
    write(dir_, "rom/2d/sprdb.bin", dbhd_write_hashed(names.sprites, 2));
    objset_init();
    oso_dict_free();
    oso_dict_load();
    spr_db_load("rom/2d/sprdb.bin");
}

ScopedNameDicts::~ScopedNameDicts() {
    spr_db_unload();
    oso_dict_free();
    objset_term();
    // With an error_code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}
