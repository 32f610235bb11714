// Name dictionaries: hashed (kinds 1 and 2) and bucketed layouts, plain and
// wrapped, reverse lookups and damaged images.
#include "base/dbhd.h"

#include <cstring>

#include "base/bytes.h"
#include "base/file_test_util.h"

namespace {

struct BundleDeleter {
    void operator()(DbhdBundle* b) const { dbhd_free(b); }
};
using Bundle = std::unique_ptr<DbhdBundle, BundleDeleter>;

Bundle load(const std::vector<uint8_t>& bytes) { return Bundle(dbhd_from_memory(bytes.data(), bytes.size())); }

const DbhdEntries kNames = {{"tank_a", 10}, {"0start", 1}, {"zeta", 26}, {"Alpha", 100}, {"robot/arm", 7},
                            {"abc", 300}, {"cab", 301}, {"bca", 302}, {"~tilde", 5}};

TEST(Dbhd, EveryLayoutFindsEveryName) {
    struct Layout { const char* what; std::vector<uint8_t> bytes; bool hashed; };
    const Layout layouts[] = {
        {"hashed kind 1", dbhd_write_hashed(kNames, 1), true},
        {"hashed kind 2", dbhd_write_hashed(kNames, 2), true},
        {"bucketed", dbhd_write_bucketed(kNames, false), false},
        {"wrapped kind 0", dbhd_write_bucketed(kNames, true), false},
    };
    for (const Layout& l : layouts) {
        Bundle b = load(l.bytes);
        ASSERT_TRUE(b) << l.what;
        for (const auto& [name, value] : kNames) {
            EXPECT_EQ(dbhd_lookup(b.get(), name.c_str(), -1), value) << l.what << " " << name;
            EXPECT_STREQ(dbhd_name_of(b.get(), value), name.c_str()) << l.what;
        }
        EXPECT_EQ(dbhd_lookup(b.get(), "absent", -1), -1) << l.what;
        EXPECT_EQ(dbhd_lookup(b.get(), "TANK_A", -1), -1) << l.what;
        EXPECT_EQ(dbhd_lookup(b.get(), "", -1), -1) << l.what;
        EXPECT_EQ(dbhd_lookup(b.get(), nullptr, -1), -1) << l.what;
        EXPECT_EQ(dbhd_name_of(b.get(), 9999), nullptr) << l.what;
        // The hashed lookup answers only for hashed images.
        EXPECT_EQ(dbhd_find(b.get(), "zeta", -1), l.hashed ? 26 : -1) << l.what;
    }
    EXPECT_EQ(dbhd_lookup(nullptr, "zeta", -7), -7);
    EXPECT_EQ(dbhd_name_of(nullptr, 1), nullptr);
}

TEST(Dbhd, HashesAndProbeSequence) {
    EXPECT_EQ(dbhd_hash(1, "abc"), dbhd_hash(1, "cab"));
    EXPECT_EQ(dbhd_hash(1, "abc"), uint32_t('a' + 'b' + 'c'));
    EXPECT_EQ(dbhd_hash(2, "ab"), uint32_t('a' * 31 + 'b'));
    const std::string long_name(400, '\xFF');
    EXPECT_LT(dbhd_hash(2, long_name.c_str()), 0x1000000u);
    const std::vector<uint32_t> seven = {3, 4, 0, 1, 2, 3, 4, 5, 6, 0};  // home 3: +0, +1, +4, then +5..+11
    EXPECT_EQ(dbhd_probe_sequence(3, 7), seven);

    // Anagrams share a home slot under kind 1 and take successive probes.
    const DbhdEntries anagrams = {{"abc", 1}, {"cab", 2}, {"bca", 3}};
    auto bytes = dbhd_write_hashed(anagrams, 1, 7);
    ASSERT_FALSE(bytes.empty());
    Bundle b = load(bytes);
    ASSERT_TRUE(b);
    const uint32_t home = dbhd_hash(1, "abc") % 7;
    const auto seq = dbhd_probe_sequence(home, 7);
    for (int i = 0; i < 3; ++i) {
        const uint32_t slot = seq[size_t(i)];
        const uint32_t no = bytes::get_u32le(bytes.data() + 20 + slot * 8);
        EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + no), anagrams[size_t(i)].first.c_str());
    }
    for (const auto& [n, v] : anagrams) EXPECT_EQ(dbhd_find(b.get(), n.c_str(), -1), v);
}

TEST(Dbhd, BucketRulesAndDuplicateValues) {
    const DbhdEntries e = {{".hidden", 1}, {"\xC3\xA9t\xC3\xA9", 2}, {"b1", 3}, {"b2", 3}, {"a", 4}};
    for (bool wrapped : {false, true}) {
        Bundle b = load(dbhd_write_bucketed(e, wrapped));
        ASSERT_TRUE(b);
        EXPECT_EQ(dbhd_lookup(b.get(), ".hidden", -1), -1);  // below '0'
        EXPECT_EQ(dbhd_lookup(b.get(), "\xC3\xA9t\xC3\xA9", -1), -1);  // above 0x7F
        EXPECT_EQ(dbhd_lookup(b.get(), "b2", -1), 3);
        EXPECT_STREQ(dbhd_name_of(b.get(), 3), "b1");  // first in array order
        EXPECT_STREQ(dbhd_name_of(b.get(), 1), ".hidden");
    }
    Bundle h = load(dbhd_write_hashed(e, 2));
    ASSERT_TRUE(h);
    EXPECT_EQ(dbhd_lookup(h.get(), ".hidden", -1), 1);  // the hashed layout has no bucket rule
}

TEST(Dbhd, DamagedImagesAreRefused) {
    const auto hashed = dbhd_write_hashed(kNames, 2);
    const auto bucketed = dbhd_write_bucketed(kNames, false);
    const auto wrapped = dbhd_write_bucketed(kNames, true);
    struct Case { const char* what; std::vector<uint8_t> bytes; };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"short bucketed", std::vector<uint8_t>(bucketed.begin(), bucketed.begin() + 100)});
    cases.push_back({"cut hashed", std::vector<uint8_t>(hashed.begin(), hashed.begin() + 60)});
    auto a = hashed; bytes::put_u32le(a.data() + 16, 0x40000000); cases.push_back({"slots too many", a});
    auto b = hashed; bytes::put_u32le(b.data() + 12, 0xFFFFFFF0u); cases.push_back({"table beyond", b});
    auto c = hashed;
    for (uint32_t i = 0; i < bytes::get_u32le(c.data() + 16); ++i)
        if (bytes::get_u32le(c.data() + 20 + i * 8)) { bytes::put_u32le(c.data() + 20 + i * 8, 0x7FFFFFFF); break; }
    cases.push_back({"name beyond", c});
    auto d = bucketed; bytes::put_u32le(d.data() + 79 * 8, 100000); cases.push_back({"count beyond", d});
    auto e = bucketed; bytes::put_u32le(e.data() + 79 * 8 + 4, 0); cases.push_back({"array at 0", e});
    auto f = wrapped; bytes::put_u32le(f.data() + 12, uint32_t(wrapped.size())); cases.push_back({"block beyond", f});
    auto g = bucketed; g.back() = 'x'; cases.push_back({"unterminated last name", g});
    for (const Case& k : cases) {
        testing::internal::CaptureStderr();
        Bundle bundle = load(k.bytes);
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(bundle) << k.what;
        EXPECT_EQ(dbhd_lookup(bundle.get(), "zeta", -1), -1);
    }
    // An unknown hash kind loads but answers every lookup with the default.
    auto u = hashed;
    bytes::put_u32le(u.data() + 4, 9);
    Bundle unk = load(u);
    ASSERT_TRUE(unk);
    EXPECT_EQ(dbhd_lookup(unk.get(), "zeta", -1), -1);
    EXPECT_EQ(dbhd_name_of(unk.get(), 26), nullptr);
}

TEST(Dbhd, LoadsFromAFile) {
    const std::string dir = ftest::make_temp_dir();
    fs_init(dir.c_str(), dir.c_str());
    ftest::write_file(dir + "/opt/rom/objset/objdb.bin", dbhd_write_hashed(kNames, 2));
    DbhdBundle* b = dbhd_load("rom/objset/objdb.bin");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(dbhd_lookup(b, "robot/arm", -1), 7);
    dbhd_free(b);
    testing::internal::CaptureStderr();
    EXPECT_EQ(dbhd_load("rom/none.bin"), nullptr);
    testing::internal::GetCapturedStderr();
    std::filesystem::remove_all(dir);
}

}  // namespace
