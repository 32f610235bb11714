// Every kind: factory defaults, stated wire size, round trip, clone, short input and output.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "netform/forms.h"

using Bytes = std::vector<uint8_t>;
using FormPtr = std::unique_ptr<AbstractNetForm>;

namespace {

struct KindRow {
    int kind;
    const char* name;
    int stated_wire;
    bool reliable;
};

const KindRow kRows[] = {
#define ROW(K, Name, size, rel, shape) {K, "NetForm_" #Name, size, rel != 0},
    NF_KINDS(ROW)
#undef ROW
};

bool is_bundle(int k) { return k == 75 || k == 76; }

// A wire image of kind k with random header and payload bytes.
Bytes random_image(int k, std::mt19937& rng) {
    int n = k == 101 ? 13 + int(rng() % 40) : net_form_table_size(k);
    Bytes img(static_cast<size_t>(n));
    for (auto& b : img) b = uint8_t(rng());
    img[0] = uint8_t(k);
    if (k == 101) {
        img[11] = 0;
        img[12] = uint8_t(n - 13);
    }
    return img;
}

}  // namespace

TEST(NetFormRegistry, TableCoversEveryKindInOrder) {
    ASSERT_EQ(std::size(kRows), size_t(kNetFormKindCount));
    for (int k = 0; k < kNetFormKindCount; ++k) EXPECT_EQ(kRows[k].kind, k);
}

TEST(NetFormRegistry, FactoryDefaultsForEveryKind) {
    for (const KindRow& r : kRows) {
        FormPtr f(net_form_create(r.kind));
        ASSERT_TRUE(f) << r.name;
        EXPECT_EQ(f->kind(), r.kind);
        EXPECT_STREQ(net_form_kind_name(r.kind), r.name);
        EXPECT_EQ(f->pid, -1) << r.name;
        EXPECT_EQ(f->src_spid, 0u);
        EXPECT_EQ(f->time_stamp, 0u);
        EXPECT_EQ(f->reserved, 0);
        EXPECT_EQ(f->is_reliable(), r.reliable) << r.name;
        EXPECT_EQ(f->hdr_flag, r.reliable ? 0x04 : 0x00) << r.name;
        EXPECT_EQ(f->validate(), 0) << r.name;
        EXPECT_EQ(f->form_list() != nullptr, is_bundle(r.kind)) << r.name;
    }
    for (int bad : {134, 255, -1, 1000}) EXPECT_EQ(net_form_create(bad), nullptr) << bad;
    EXPECT_EQ(net_form_kind_name(134), nullptr);
}

TEST(NetFormRegistry, EveryKindHasItsStatedWireSize) {
    for (const KindRow& r : kRows) {
        FormPtr f(net_form_create(r.kind));
        EXPECT_EQ(f->wire_size(), r.stated_wire) << r.name;
        EXPECT_EQ(int(net_form_to_bytes(*f).size()), r.stated_wire) << r.name;
        EXPECT_EQ(net_form_measure_size(r.kind), r.stated_wire) << r.name;
        EXPECT_EQ(net_form_table_size(r.kind), r.kind == 75 ? 0 : r.stated_wire) << r.name;
    }
    EXPECT_EQ(net_form_table_size(0), 11);
    EXPECT_EQ(net_form_table_size(76), 11);
    EXPECT_EQ(net_form_table_size(101), 13);
}

TEST(NetFormRegistry, EveryKindRoundTrips) {
    std::mt19937 rng(1234);
    for (const KindRow& r : kRows) {
        if (is_bundle(r.kind)) continue;  // bundles: bundle_test
        for (int rep = 0; rep < 4; ++rep) {
            Bytes img = random_image(r.kind, rng);
            FormPtr f = net_form_read(img.data(), img.size());
            ASSERT_TRUE(f) << r.name;
            EXPECT_EQ(f->kind(), r.kind);
            EXPECT_EQ(net_form_to_bytes(*f), img) << r.name;
            EXPECT_EQ(f->wire_size(), int(img.size())) << r.name;
            // Created from the first byte and read by hand, as the receive path does.
            FormPtr g(net_form_create(img[0]));
            nf::Deserializer d(img.data(), uint32_t(img.size()));
            net_form_read_header(d, *g);
            g->deserialize(d);
            EXPECT_TRUE(d.at_end()) << r.name;
            EXPECT_TRUE(net_form_equal(*f, *g)) << r.name;
        }
    }
}

TEST(NetFormRegistry, CloneCopiesHeaderAndPayloadIndependently) {
    std::mt19937 rng(99);
    for (const KindRow& r : kRows) {
        if (is_bundle(r.kind)) continue;
        Bytes img = random_image(r.kind, rng);
        FormPtr f = net_form_read(img.data(), img.size());
        f->pid = 5;
        f->hdr_flag = 0x06;
        f->src_spid = 77;
        f->time_stamp = 1234;
        f->reserved = 0xBEEF;
        FormPtr c(net_form_clone(*f));
        ASSERT_TRUE(c) << r.name;
        EXPECT_EQ(c->kind(), r.kind);
        EXPECT_EQ(c->reserved, 0xBEEF);
        EXPECT_TRUE(net_form_equal(*f, *c)) << r.name;
        // Changing the copy's payload leaves the source alone.
        Bytes other = random_image(r.kind, rng);
        nf::Deserializer d(other.data(), uint32_t(other.size()));
        net_form_read_header(d, *c);
        c->deserialize(d);
        EXPECT_EQ(net_form_to_bytes(*f)[0], img[0]);
        Bytes src = net_form_to_bytes(*f);
        EXPECT_EQ(Bytes(src.begin() + 11, src.end()), Bytes(img.begin() + 11, img.end())) << r.name;
    }
}

// The shared copy is the clone's equal for every kind, and a dropped copy's block serves
// the next copy of its kind instead of a fresh one.
TEST(NetFormRegistry, ShareCopiesAsTheCloneAndReusesADroppedCopysBlock) {
    std::mt19937 rng(41);
    for (const KindRow& r : kRows) {
        if (is_bundle(r.kind)) continue;
        Bytes img = random_image(r.kind, rng);
        FormPtr f = net_form_read(img.data(), img.size());
        f->reserved = 0xBEEF;
        f->hdr_flag = 0x06;
        NetFormRef c = net_form_share(*f);
        ASSERT_TRUE(c) << r.name;
        EXPECT_EQ(c->kind(), r.kind);
        EXPECT_EQ(c->reserved, 0xBEEF);
        EXPECT_TRUE(net_form_equal(*f, *c)) << r.name;
        const AbstractNetForm* first = c.get();
        c.reset();
        NetFormRef again = net_form_share(*f);
        EXPECT_EQ(again.get(), first) << r.name;
        EXPECT_TRUE(net_form_equal(*f, *again)) << r.name;
    }
    // A bundle's copy holds the same members.
    std::unique_ptr<AbstractNetForm> b(net_form_create(75));
    ASSERT_TRUE(b && b->form_list());
    b->form_list()->push_back(NetFormRef(net_form_create(0)));
    NetFormRef bc = net_form_share(*b);
    ASSERT_TRUE(bc && bc->form_list());
    ASSERT_EQ(bc->form_list()->size(), 1u);
    EXPECT_EQ(bc->form_list()->front().get(), b->form_list()->front().get());
}

TEST(NetFormRegistry, ShortInputThrowsUnderflowAtEveryCut) {
    std::mt19937 rng(7);
    for (const KindRow& r : kRows) {
        if (is_bundle(r.kind)) continue;  // a bundle ends where the data end
        Bytes img = random_image(r.kind, rng);
        for (size_t cut = 1; cut < img.size(); ++cut) {
            FormPtr f(net_form_create(r.kind));
            nf::Deserializer d(img.data(), uint32_t(cut));
            EXPECT_THROW(
                {
                    net_form_read_header(d, *f);
                    f->deserialize(d);
                },
                nf::Deserializer::UnderFlowException)
                << r.name << " cut at " << cut;
            if (cut == img.size() - 1) {
                EXPECT_FALSE(net_form_read(img.data(), cut)) << r.name;
            }
        }
    }
}

// A short buffer takes the per-field path: the fields that fit are written or read, in
// wire order, and the first that does not fit throws.
TEST(NetFormRegistry, CutBuffersHoldExactlyTheFieldsThatFit) {
    std::mt19937 rng(11);
    for (const KindRow& r : kRows) {
        if (is_bundle(r.kind) || r.kind == 101) continue;
        const Bytes img = random_image(r.kind, rng);
        FormPtr f(net_form_read(img.data(), img.size()));
        ASSERT_TRUE(f) << r.name;
        ASSERT_EQ(net_form_to_bytes(*f), img) << r.name;
        for (size_t cut = 1; cut < img.size(); ++cut) {
            Bytes out(img.size(), 0xEE);
            nf::Serializer s(out.data(), uint32_t(cut));
            EXPECT_THROW(
                {
                    net_form_write_header(s, *f);
                    f->serialize(s);
                },
                nf::Serializer::OverFlowException)
                << r.name << " cut at " << cut;
            const size_t wrote = s.size();
            EXPECT_TRUE(wrote <= cut && cut - wrote < 4) << r.name << " cut at " << cut << " wrote " << wrote;
            EXPECT_TRUE(std::equal(out.begin(), out.begin() + long(wrote), img.begin())) << r.name << " cut " << cut;
            EXPECT_TRUE(std::all_of(out.begin() + long(wrote), out.end(), [](uint8_t b) { return b == 0xEE; }))
                << r.name << " cut at " << cut;

            FormPtr g(net_form_create(r.kind));
            nf::Deserializer d(img.data(), uint32_t(cut));
            EXPECT_THROW(
                {
                    net_form_read_header(d, *g);
                    g->deserialize(d);
                },
                nf::Deserializer::UnderFlowException)
                << r.name << " cut at " << cut;
            const size_t read = d.position();
            EXPECT_TRUE(read <= cut && cut - read < 4) << r.name << " cut at " << cut << " read " << read;
            const Bytes back = net_form_to_bytes(*g);
            EXPECT_TRUE(read >= 1 && std::equal(back.begin() + 1, back.begin() + long(read), img.begin() + 1))
                << r.name << " cut at " << cut;
        }
    }
}

TEST(NetFormRegistry, OverflowOnAShortOutput) {
    for (const KindRow& r : kRows) {
        if (r.stated_wire <= 11) continue;
        FormPtr f(net_form_create(r.kind));
        std::vector<uint8_t> buf(static_cast<size_t>(r.stated_wire - 1));
        nf::Serializer s(buf.data(), uint32_t(buf.size()));
        EXPECT_THROW(
            {
                net_form_write_header(s, *f);
                f->serialize(s);
            },
            nf::Serializer::OverFlowException)
            << r.name;
    }
}
