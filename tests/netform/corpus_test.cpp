// The fuzz target's seed corpus is made by the form writers: this test checks the
// files against the writers, and rewrites them when QVD_WRITE_CORPUS is set.
#include <gtest/gtest.h>
#include "support/test_paths.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "netform/forms.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds the name and bytes of each seed file. The bytes are compared with stored files, so they
// must come out the same on every run.
std::vector<std::pair<std::string, Bytes>> seeds() {
    std::vector<std::pair<std::string, Bytes>> out;
    NetForm_Header h;
    h.pid = 3;
    h.time_stamp = 0x01020304;
    out.emplace_back("header", net_form_to_bytes(h));

    NetForm_Multi m;
    auto g = std::make_shared<NetForm_GameOut>();
    g->reason = 2;
    m.list.push_back(g);
    auto v = std::make_shared<NetForm_Variable>();
    v->count = 4;
    m.list.push_back(v);
    auto s = std::make_shared<NetForm_ShotHitDouble>();
    s->damage = 12.5f;
    m.list.push_back(s);
    out.emplace_back("multi", net_form_to_bytes(m));

    NetForm_UdpMulti u;
    // A separate form is made per pass, because the list holds shared pointers and reusing one
    // object would give eleven equal entries. pid and pos[1] tell the entries apart.
    for (int i = 0; i < 11; ++i) {
        auto p = std::make_shared<NetForm_Player>();
        p->pid = int8_t(i);
        p->pos[1] = float(i);
        u.list.push_back(p);
    }
    Bytes full = net_form_to_bytes(u);
    out.emplace_back("udpmulti_full", full);
    // The complete image was copied into the list before this, so shortening the vector affects
    // just the cut seed.
    full.resize(full.size() - 50);
    out.emplace_back("udpmulti_cut", full);

    Bytes nested = net_form_to_bytes(m);
    Bytes inner = net_form_to_bytes(NetForm_Multi());
    // The empty bundle is added as raw bytes behind the finished image, not through m.list, so m
    // keeps its three entries.
    nested.insert(nested.end(), inner.begin(), inner.end());
    out.emplace_back("multi_nested", nested);

    NetForm_Situation sit;
    sit.conquestobject_ratio[0] = 150;
    out.emplace_back("situation", net_form_to_bytes(sit));

    NetForm_GameIn5 gin;
    // Four letters are copied without a terminator; the rest of name keeps its initial content.
    std::memcpy(gin.name, "seed", 4);
    gin.version = 0x0E00E00E;
    gin.favorite_soldier = -1;
    out.emplace_back("game_in5", net_form_to_bytes(gin));

    NetForm_Multi field;
    auto lobby = std::make_shared<NetForm_EnterLobbyExt>();
    lobby->difficulty = 2;
    field.list.push_back(lobby);
    auto req = std::make_shared<NetForm_EneReq>();
    req->num = 3;
    req->eneid[2] = -1;
    field.list.push_back(req);
    auto mark = std::make_shared<NetForm_MarkerStatus>();
    mark->parts = -1;
    field.list.push_back(mark);
    auto gate = std::make_shared<NetForm_TeamAether>();
    // 300 does not fit in one byte, so both bytes of the value are in use.
    gate->point[1] = 300;
    field.list.push_back(gate);
    out.emplace_back("multi_field", net_form_to_bytes(field));

    NetForm_UdpMulti enemies;
    enemies.list.push_back(std::make_shared<NetForm_EneBoss>());
    enemies.list.push_back(std::make_shared<NetForm_EneZako>());
    out.emplace_back("udpmulti_enemies", net_form_to_bytes(enemies));
    return out;
}

// A file that cannot be opened reads as an empty vector with no error, so the caller sees it as a
// mismatch.
Bytes read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(NetFormCorpus, SeedsMatchTheWriters) {
    std::filesystem::path dir = std::filesystem::path(test_source_dir()) / "tests/fuzz/corpus/netform";
    // Just the presence of the variable counts: setting it to 0 or to nothing also turns writing
    // on.
    bool write = std::getenv("QVD_WRITE_CORPUS") != nullptr;
    if (write) std::filesystem::create_directories(dir);
    for (const auto& [name, bytes] : seeds()) {
        std::filesystem::path p = dir / (name + ".bin");
        if (write) {
            // The temporary stream is closed at the end of this statement, so the data is on file
            // before read_file opens it below.
            std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        // The comparison also runs after writing, which makes a failed write show up as a test
        // failure.
        EXPECT_EQ(read_file(p), bytes) << p;
    }
}
