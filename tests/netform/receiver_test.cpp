// Dispatch into receivers: handler selection, list order, receivers added and
// removed during a dispatch, bundles unpacked with the transport's source.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "netform/forms.h"
#include "netform/receiver.h"

namespace {

std::vector<std::string> g_log;

struct ShotReceiver : ReceiverIF {
    explicit ShotReceiver(std::string n, int list = 0) : ReceiverIF(list), name(std::move(n)) {}
    bool on_Shot2(NetSource src, NetForm_Shot2& f) override {
        g_log.push_back(name + ":" + std::to_string(src.code) + ":" + std::to_string(src.peer));
        last = &f;
        // The hook may destroy this receiver: take what is needed first.
        bool res = result;
        auto h = hook;
        if (h) h();
        return res;
    }
    std::string name;
    NetForm_Shot2* last = nullptr;
    bool result = true;
    std::function<void()> hook;
};

// Unpacks bundles over its own list, as the network session task and the game
// server do.
struct Unpacker : ReceiverIF {
    explicit Unpacker(int list) : ReceiverIF(list) {}
    bool on_Multi(NetSource src, NetForm_Multi& b) override {
        return net_dispatch_bundle(*net_get_receiver_list(receiver_list()), src, b);
    }
    bool on_UdpMulti(NetSource src, NetForm_UdpMulti& b) override {
        return net_dispatch_bundle(*net_get_receiver_list(receiver_list()), src, b);
    }
};

struct HitReceiver : ReceiverIF {
    explicit HitReceiver(int list) : ReceiverIF(list) {}
    bool on_ShotHit2(NetSource, NetForm_ShotHit2&) override {
        g_log.push_back("hit");
        return true;
    }
};

class NetFormDispatch : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
    void TearDown() override {
        for (int l = 0; l < kReceiverListCount; ++l) EXPECT_EQ(net_get_receiver_list(l)->size(), 0u);
    }
};

}  // namespace

TEST_F(NetFormDispatch, OnlyTheKindsHandlerIsCalled) {
    ShotReceiver r("a");
    NetForm_Shot2 shot;
    EXPECT_TRUE(shot.dispatch(NetSource(-3, 9), r));
    EXPECT_EQ(r.last, &shot);
    r.result = false;
    EXPECT_FALSE(shot.dispatch(-3, r));
    for (int k = 0; k < kNetFormKindCount; ++k) {
        if (k == NetForm_Shot2::KIND) continue;
        std::unique_ptr<AbstractNetForm> f(net_form_create(k));
        EXPECT_FALSE(f->dispatch(0, r)) << k;
    }
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:-3:9", "a:-3:0"}));
}

TEST_F(NetFormDispatch, ListOrderAndLists) {
    ShotReceiver a("a"), b("b"), s("server", 1);
    EXPECT_EQ(net_get_receiver_list(0)->size(), 2u);
    EXPECT_EQ(net_get_receiver_list(3), nullptr);
    NetForm_Shot2 shot;
    net_dispatch_form(0, NetSource(-2, 4), shot);
    net_dispatch_form(1, 0, shot);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:-2:4", "b:-2:4", "server:0:0"}));
}

TEST_F(NetFormDispatch, ReceiverRemovedDuringDispatch) {
    auto* a = new ShotReceiver("a");
    auto* b = new ShotReceiver("b");
    auto* c = new ShotReceiver("c");
    auto* d = new ShotReceiver("d");
    // a destroys itself, then b destroys c: the loop goes on with b, then d.
    a->hook = [&] { delete a; a = nullptr; };
    b->hook = [&] { delete c; c = nullptr; };
    NetForm_Shot2 shot;
    net_dispatch_form(0, 0, shot);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:0:0", "b:0:0", "d:0:0"}));
    EXPECT_EQ(net_get_receiver_list(0)->size(), 2u);
    g_log.clear();
    b->hook = nullptr;
    net_dispatch_form(0, 0, shot);
    EXPECT_EQ(g_log, (std::vector<std::string>{"b:0:0", "d:0:0"}));
    delete b;
    delete d;
}

TEST_F(NetFormDispatch, ReceiverAddedDuringDispatchIsReached) {
    ShotReceiver a("a");
    std::unique_ptr<ShotReceiver> late;
    a.hook = [&] {
        if (!late) late = std::make_unique<ShotReceiver>("late");
    };
    NetForm_Shot2 shot;
    net_dispatch_form(0, 0, shot);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:0:0", "late:0:0"}));
}

TEST_F(NetFormDispatch, BundleUnpackedWithItsSource) {
    Unpacker net(0);
    ShotReceiver shots("shots");
    HitReceiver hits(0);
    ShotReceiver server_side("gs", 1);
    NetForm_Multi bundle;
    bundle.hdr_flag |= kNetFlagServer;
    bundle.list.push_back(std::make_shared<NetForm_Shot2>());
    bundle.list.push_back(std::make_shared<NetForm_ShotHit2>());
    bundle.list.push_back(std::make_shared<NetForm_Multi>());  // never unpacked
    // Through bytes, as received: the nested bundle is refused by the reader too.
    std::vector<uint8_t> img;
    {
        NetForm_Multi two;
        two.hdr_flag = bundle.hdr_flag;
        two.list = {bundle.list[0], bundle.list[1]};
        img = net_form_to_bytes(two);
    }
    auto rx = net_form_read(img.data(), img.size());
    ASSERT_TRUE(rx);
    int list = (rx->hdr_flag & kNetFlagServer) ? 0 : 1;
    net_dispatch_form(list, NetSource(-3, 77), *rx);
    EXPECT_EQ(g_log, (std::vector<std::string>{"shots:-3:77", "hit"}));
    g_log.clear();
    net_dispatch_form(0, NetSource(0, 5), bundle);
    EXPECT_EQ(g_log, (std::vector<std::string>{"shots:0:5", "hit"}));
    EXPECT_FALSE(net_dispatch_bundle(*net_get_receiver_list(0), 0, *bundle.list[0]));
}

// The bundle is unpacked from a copy of its members: a handler that empties and refills it,
// or unpacks another bundle meanwhile, changes neither the members reached nor their order,
// and no member is held once the bundle is done (the copies keep only their storage).
TEST_F(NetFormDispatch, BundleUnpackedFromACopyOfItsMembers) {
    Unpacker net(0);
    ShotReceiver shots("shots");
    NetForm_Multi bundle, other;
    auto first = std::make_shared<NetForm_Shot2>();
    auto second = std::make_shared<NetForm_Shot2>();
    auto inner = std::make_shared<NetForm_Shot2>();
    bundle.list = {first, second};
    other.list = {inner};
    int turn = 0;
    shots.hook = [&] {
        if (++turn != 1) return;
        bundle.list.clear();
        bundle.list.push_back(std::make_shared<NetForm_ShotHit2>());
        net_dispatch_form(0, NetSource(0, 2), other);
    };
    for (int round = 0; round < 2; ++round) {
        g_log.clear();
        turn = 0;
        net_dispatch_form(0, NetSource(0, 1), bundle);
        EXPECT_EQ(g_log, (std::vector<std::string>{"shots:0:1", "shots:0:2", "shots:0:1"})) << round;
        EXPECT_EQ(first.use_count(), 1) << round;
        EXPECT_EQ(second.use_count(), 1) << round;
        EXPECT_EQ(inner.use_count(), 2) << round;  // `other` and this test
        bundle.list = {first, second};
    }
}
