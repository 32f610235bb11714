// Bundles: wire image, reader stops, shared members, limits and refusals.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "netform/forms.h"

using Bytes = std::vector<uint8_t>;
using FormPtr = std::unique_ptr<AbstractNetForm>;

namespace {

NetFormRef make_player(int i) {
    auto p = std::make_shared<NetForm_Player>();
    p->pid = int8_t(i);
    p->pos[0] = float(i) * 1.5f;
    p->vital = 100.0f - float(i);
    p->flag = 0x80000000u | uint32_t(i);
    p->pts_kill = int16_t(-i);
    return p;
}

Bytes image_of(std::initializer_list<const AbstractNetForm*> forms, int bundle_kind = 75) {
    FormPtr b(net_form_create(bundle_kind));
    for (const AbstractNetForm* f : forms) b->form_list()->push_back(NetFormRef(net_form_clone(*f)));
    return net_form_to_bytes(*b);
}

const NfStruct_Multi& as_bundle(const AbstractNetForm& f) { return dynamic_cast<const NfStruct_Multi&>(f); }

}  // namespace

TEST(NetFormBundle, EmptyBundles) {
    NetForm_Multi m;
    EXPECT_EQ(net_form_to_bytes(m), (Bytes{0x4B, 0xFF, 0x04, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(m.wire_size(), 11);
    EXPECT_EQ(net_form_to_bytes(NetForm_UdpMulti()), (Bytes{0x4C, 0xFF, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}));
    Bytes img = net_form_to_bytes(m);
    FormPtr r = net_form_read(img.data(), img.size());
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->form_list()->empty());
    EXPECT_EQ(as_bundle(*r).read_status, NetBundleRead::complete);
}

TEST(NetFormBundle, MembersKeepTheirOwnHeaders) {
    NetForm_Header a, b;
    a.pid = 3;
    a.time_stamp = 1000;
    b.hdr_flag = 0x06;
    b.src_spid = 42;
    Bytes img = image_of({&a, &b});
    ASSERT_EQ(img.size(), 33u);
    EXPECT_EQ(img[11], 0);
    EXPECT_EQ(img[22], 0);
    FormPtr r = net_form_read(img.data(), img.size());
    ASSERT_TRUE(r);
    const NetFormList& l = *r->form_list();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_TRUE(net_form_equal(*l[0], a));
    EXPECT_TRUE(net_form_equal(*l[1], b));
    EXPECT_EQ(r->wire_size(), 33);
}

// The whole image, byte by byte: the bundle's header, then each member's own header (its
// kind first) and payload.
TEST(NetFormBundle, ImageBytes) {
    NetForm_UdpMulti b;
    b.time_stamp = 7;
    auto h = std::make_shared<NetForm_Header>();
    h->pid = 3;
    h->time_stamp = 0x01020304u;
    h->src_spid = 0x0A0B0C0Du;
    auto g = std::make_shared<NetForm_GameOut>();
    g->reason = 2;
    g->is_bot = 1;
    b.list = {h, g};
    EXPECT_EQ(net_form_to_bytes(b), (Bytes{0x4C, 0xFF, 0x00, 0, 0, 0, 7, 0, 0, 0, 0,                       //
                                           0x00, 0x03, 0x04, 1, 2, 3, 4, 0x0A, 0x0B, 0x0C, 0x0D,          //
                                           0x10, 0xFF, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0x02, 0x01, 0, 0}));
}

TEST(NetFormBundle, ReaderStops) {
    NetForm_Header h;
    NetForm_GameOut g;
    g.reason = 2;
    Bytes two = image_of({&h, &g});
    struct Case {
        const char* what;
        Bytes img;
        size_t members;
        NetBundleRead status;
    };
    Bytes unknown = two;
    unknown.push_back(200);
    Bytes cut = image_of({&h, &g, &g});
    cut.erase(cut.end() - 10, cut.end());  // third member (15 bytes) cut after 5
    Bytes nested = two;
    Bytes inner = image_of({&h});
    nested.insert(nested.end(), inner.begin(), inner.end());
    nested.insert(nested.end(), 11, 0);  // a form after the inner bundle
    Bytes unknown_second = image_of({&h});
    unknown_second.push_back(134);
    unknown_second.insert(unknown_second.end(), 10, 0);
    NetForm_Variable big;
    Bytes too_long = two;
    Bytes v = net_form_to_bytes(big);
    v[11] = 0xFF;
    v[12] = 0xFF;
    too_long.insert(too_long.end(), v.begin(), v.end());
    const Case cases[] = {
        {"two forms", two, 2, NetBundleRead::complete},
        {"unknown kind byte after two", unknown, 2, NetBundleRead::unknown_kind},
        {"unknown second member", unknown_second, 1, NetBundleRead::unknown_kind},
        {"third member cut", cut, 2, NetBundleRead::truncated},
        {"header only", image_of({}), 0, NetBundleRead::complete},
        {"bundle inside", nested, 2, NetBundleRead::nested},
        {"variable too long", too_long, 2, NetBundleRead::too_large},
    };
    for (const Case& c : cases) {
        FormPtr r;
        ASSERT_NO_THROW(r = net_form_read(c.img.data(), c.img.size())) << c.what;
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->form_list()->size(), c.members) << c.what;
        EXPECT_EQ(as_bundle(*r).read_status, c.status) << c.what;
    }
}

TEST(NetFormBundle, ReaderAppendsToItsList) {
    NetForm_Header h;
    Bytes img = image_of({&h});
    NetForm_Multi m;
    m.list.push_back(std::make_shared<NetForm_GameOut>());
    nf::Deserializer d(img.data(), uint32_t(img.size()));
    net_form_read_header(d, m);
    m.deserialize(d);
    ASSERT_EQ(m.list.size(), 2u);
    EXPECT_EQ(m.list[0]->kind(), 16);
    EXPECT_EQ(m.list[1]->kind(), 0);
}

TEST(NetFormBundle, WritingABundleInsideABundleIsRefused) {
    NetForm_Multi outer;
    outer.list.push_back(std::make_shared<NetForm_UdpMulti>());
    EXPECT_THROW(net_form_to_bytes(outer), nf::Serializer::OverFlowException);
}

TEST(NetFormBundle, ClonesShareMembers) {
    auto* src = new NetForm_Multi;
    NetFormRef a = std::make_shared<NetForm_Header>();
    NetFormRef b = std::make_shared<NetForm_GameOut>();
    NetFormRef c = std::make_shared<NetForm_Header>();
    src->list = {a, b, c};
    std::weak_ptr<AbstractNetForm> wa = a;
    a.reset();
    b.reset();
    c.reset();
    FormPtr copy(net_form_clone(*src));
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->form_list()->size(), 3u);
    EXPECT_EQ((*copy->form_list())[0].get(), src->list[0].get());
    delete src;
    EXPECT_FALSE(wa.expired());
    EXPECT_EQ((*copy->form_list())[1]->kind(), 16);
    copy.reset();
    EXPECT_TRUE(wa.expired());
}

TEST(NetFormBundle, WireSizeSumsMembers) {
    NetForm_Multi m;
    m.list.push_back(std::make_shared<NetForm_Header>());
    auto v = std::make_shared<NetForm_Variable>();
    v->count = 3;
    m.list.push_back(v);
    EXPECT_EQ(m.wire_size(), 38);
    NetForm_Multi g;
    g.list.push_back(std::make_shared<NetForm_GameOut>());
    EXPECT_EQ(g.wire_size(), 26);
    EXPECT_EQ(net_form_to_bytes(g).size(), 26u);
}

// A queue sends a bundle before a form would take it past its limit: the most
// that fit under 1280 (cabinet) and 1232 (game server) must travel whole.
TEST(NetFormBundle, FullBundlesAtBothLimits) {
    for (int limit : {kBundleLimitClient, kBundleLimitServer}) {
        NetForm_UdpMulti b;
        int i = 0;
        while (b.wire_size() + net_form_table_size(31) <= limit) b.list.push_back(make_player(i++));
        EXPECT_EQ(i, (limit - 11) / 107) << limit;
        EXPECT_LE(b.wire_size(), limit);
        EXPECT_GT(b.wire_size() + 107, limit);

        Bytes buf(static_cast<size_t>(limit));
        nf::Serializer s(buf.data(), uint32_t(limit));
        net_form_write_header(s, b);
        b.serialize(s);
        EXPECT_EQ(int(s.size()), b.wire_size());

        FormPtr r = net_form_read(buf.data(), s.size());
        ASSERT_TRUE(r);
        ASSERT_EQ(int(r->form_list()->size()), i);
        for (int k = 0; k < i; ++k) EXPECT_TRUE(net_form_equal(*(*r->form_list())[k], *b.list[size_t(k)]));

        // One more member does not fit a buffer of the limit.
        b.list.push_back(make_player(i));
        nf::Serializer over(buf.data(), uint32_t(limit));
        EXPECT_THROW(
            {
                net_form_write_header(over, b);
                b.serialize(over);
            },
            nf::Serializer::OverFlowException);
    }
}

// A received bundle's members share one block of memory: a member kept after the bundle
// and its other members are gone must stay whole (the sanitizer build sees a use after
// free), whatever kinds and sizes the block holds.
TEST(NetFormBundle, ReadMembersOutliveTheirBundle) {
    NetForm_Variable v;
    v.count = 5;
    for (int i = 0; i < 5; ++i) v.data[i] = uint8_t(0xA0 + i);
    NetForm_GameOut g;
    g.reason = 3;
    NetFormRef p = make_player(7);
    Bytes img = image_of({&g, &v, p.get(), &v});
    NetFormRef kept;
    {
        FormPtr r = net_form_read(img.data(), img.size());
        ASSERT_TRUE(r);
        ASSERT_EQ(r->form_list()->size(), 4u);
        EXPECT_EQ(as_bundle(*r).read_status, NetBundleRead::complete);
        kept = (*r->form_list())[2];
        EXPECT_TRUE(net_form_equal(*(*r->form_list())[1], v));
        EXPECT_TRUE(net_form_equal(*(*r->form_list())[3], v));
    }
    ASSERT_TRUE(kept);
    EXPECT_TRUE(net_form_equal(*kept, *p));
    // Bundles read while it lives, and after it is gone (its memory may serve them), hold
    // their own forms and leave it whole.
    NetFormRef q = make_player(9);
    const Bytes other = image_of({q.get(), &g, q.get()});
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 3; ++i) {
            FormPtr r = net_form_read(other.data(), other.size());
            ASSERT_TRUE(r);
            ASSERT_EQ(r->form_list()->size(), 3u);
            EXPECT_TRUE(net_form_equal(*(*r->form_list())[0], *q));
            EXPECT_TRUE(net_form_equal(*(*r->form_list())[1], g));
            EXPECT_TRUE(net_form_equal(*(*r->form_list())[2], *q));
        }
        if (kept) {
            EXPECT_TRUE(net_form_equal(*kept, *p));
        }
        kept.reset();
    }
}

// Members of one bundle ended on two threads at once, and bundles the reader stops early:
// the block ends once, after its last member (the sanitizer build sees a use after free, a
// double free or a leak).
TEST(NetFormBundle, BlockEndsOnceWhicheverThreadEndsItsLastMember) {
    NetForm_GameOut g;
    NetFormRef p = make_player(3);
    const Bytes img = image_of({p.get(), &g, p.get(), &g, p.get(), &g});
    for (int round = 0; round < 200; ++round) {
        FormPtr r = net_form_read(img.data(), img.size());
        ASSERT_TRUE(r);
        NetFormList mine = *r->form_list(), theirs;
        ASSERT_EQ(mine.size(), 6u);
        r.reset();
        for (size_t i = 0; i < 3; ++i) theirs.push_back(std::move(mine[2 * i + 1]));
        std::thread t([list = std::move(theirs)]() mutable { list.clear(); });
        for (const NetFormRef& m : mine) {
            if (m) {
                EXPECT_TRUE(net_form_equal(*m, *p));
            }
        }
        mine.clear();
        t.join();
    }
    Bytes cut = img;
    cut.resize(img.size() - 5);  // the last member runs past the data
    Bytes nested = img;
    const Bytes inner = image_of({&g});
    nested.insert(nested.begin() + 11 + 107, inner.begin(), inner.end());  // a bundle after the first member
    struct Case {
        const Bytes& data;
        size_t members;
        NetBundleRead status;
    };
    for (const Case& c : {Case{cut, 5, NetBundleRead::truncated}, Case{nested, 1, NetBundleRead::nested}}) {
        NetFormRef kept;
        {
            FormPtr r = net_form_read(c.data.data(), c.data.size());
            ASSERT_TRUE(r);
            EXPECT_EQ(as_bundle(*r).read_status, c.status);
            ASSERT_EQ(r->form_list()->size(), c.members);
            kept = r->form_list()->front();
        }
        EXPECT_TRUE(net_form_equal(*kept, *p));
    }
}

// Every kind as a bundle member, alone and three in a row: the block of members is sized by
// each kind's own form (the sanitizer build sees a write past it).
TEST(NetFormBundle, EveryKindReadsBackAsAMember) {
    for (int k = 0; k < kNetFormKindCount; ++k) {
        if (k == NetForm_Multi::KIND || k == NetForm_UdpMulti::KIND) continue;
        FormPtr f(net_form_create(k));
        ASSERT_TRUE(f) << k;
        for (size_t n : {size_t(1), size_t(3)}) {
            NetForm_Multi b;
            for (size_t i = 0; i < n; ++i) b.list.push_back(NetFormRef(net_form_clone(*f)));
            const Bytes img = net_form_to_bytes(b);
            FormPtr r = net_form_read(img.data(), img.size());
            ASSERT_TRUE(r) << k;
            ASSERT_EQ(r->form_list()->size(), n) << net_form_kind_name(k);
            for (const NetFormRef& m : *r->form_list()) EXPECT_TRUE(net_form_equal(*m, *f)) << net_form_kind_name(k);
        }
    }
}
