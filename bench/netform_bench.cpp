// Encode and decode of a full cabinet bundle (1280-byte limit) of NetForm_Player
// forms, against a plain loop writing the same bytes field by field with bytes.h.
#include <benchmark/benchmark.h>

#include "ratio_reporter.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <memory>
#include <vector>

#include "base/bytes.h"
#include "netform/forms.h"

namespace {

// Fills a bundle with as many player forms as fit. The loop tests the size the bundle would have
// with one more form, so the result never passes the limit. With an 11-byte bundle header and 107
// bytes per form, 11 forms make 1188 bytes and a twelfth would need 1295, over 1280. Every entry
// is a NetForm_Player, which plain_encode and the decode checks rely on when they cast.
NetForm_UdpMulti make_full_bundle() {
    NetForm_UdpMulti b;
    for (int i = 0; b.wire_size() + net_form_table_size(NetForm_Player::KIND) <= kBundleLimitClient; ++i) {
        auto p = std::make_shared<NetForm_Player>();
        p->pid = int8_t(i);
        p->time_stamp = 1000u + unsigned(i);
        for (int k = 0; k < 3; ++k) {
            p->pos[k] = float(i + k) * 1.25f;
            p->rot[k] = float(k) * 0.5f;
            p->vel[k] = -float(k);
            p->dir[k] = 0.25f;
        }
        p->vital = 900.0f;
        p->flag = 0x1234u;
        p->pts_kill = 3;
        p->damaged = 0xFFu;
        b.list.push_back(p);
    }
    return b;
}

// Reference: the same image written with plain stores.
__attribute__((noinline)) size_t plain_encode(const NetForm_UdpMulti& b, uint8_t* out) {
    // The write cursor, shared by reference with the lambdas below. Nothing here checks bounds, so
    // out must hold the whole image; the callers pass kBundleLimitClient bytes, the limit
    // make_full_bundle keeps to.
    uint8_t* w = out;
    // The 11-byte header that the bundle and each form in it start with: kind, pid and flag take
    // one byte each, then time stamp and sender id take four each, big-endian.
    auto hdr = [&](const AbstractNetForm& f) {
        w[0] = uint8_t(f.kind());
        w[1] = uint8_t(f.pid);
        w[2] = f.hdr_flag;
        bytes::put_u32be(w + 3, f.time_stamp);
        bytes::put_u32be(w + 7, f.src_spid);
        w += 11;
    };
    hdr(b);
    for (const NetFormRef& r : b.list) {
        // Unchecked downcast: a form of another kind in the list would be read as a player here.
        const auto& p = static_cast<const NetForm_Player&>(*r);
        hdr(p);
        auto f4 = [&](float v) { bytes::put_f32be(w, v); w += 4; };
        auto u4 = [&](uint32_t v) { bytes::put_u32be(w, v); w += 4; };
        // The cast to unsigned keeps the bit pattern, so a negative score survives the trip: -1 is
        // stored as FF FF and plain_decode casts it back.
        auto u2 = [&](int16_t v) { bytes::put_u16be(w, uint16_t(v)); w += 2; };
        for (float v : p.pos) f4(v);
        for (float v : p.rot) f4(v);
        for (float v : p.vel) f4(v);
        for (float v : p.dir) f4(v);
        u4(p.flag);
        f4(p.vital);
        u2(p.pts_battle); u2(p.pts_support); u2(p.pts_conquer); u2(p.pts_downed); u2(p.pts_kill);
        // The array order is the wire order. plain_decode reads the same fields back by fixed
        // offsets r[0] to r[7], so the two lists must change together.
        const int8_t bytes8[] = {p.stat, p.conquest_id, p.aiming, p.soldier, p.arms, p.lockon, p.damaged_parts, p.target_cpid};
        for (int8_t v : bytes8) *w++ = uint8_t(v);
        *w++ = p.field_ratio;
        *w++ = p.charge;
        u4(p.damaged); u4(p.prc_status); u4(p.recognized); u4(p.multilockon); u4(p.aiming_target);
    }
    // The length written, which the plain-loop benchmark compares with the codec's image before it
    // times anything.
    return size_t(w - out);
}

void BM_EncodeFullBundle(benchmark::State& st) {
    NetForm_UdpMulti b = make_full_bundle();
    uint8_t buf[kBundleLimitClient];
    for (auto _ : st) {
        // A new serializer per iteration starts again at the front of the buffer, so each pass
        // overwrites the same bytes.
        nf::Serializer s(buf, sizeof buf);
        net_form_write_header(s, b);
        b.serialize(s);
        benchmark::DoNotOptimize(buf);
        // Makes the compiler treat memory as read here, so the stores into buf cannot be dropped
        // as dead.
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * b.wire_size());
    st.counters["bundle_bytes"] = double(b.wire_size());
    st.counters["forms"] = double(b.list.size());
}

void BM_EncodeFullBundlePlainLoop(benchmark::State& st) {
    NetForm_UdpMulti b = make_full_bundle();
    uint8_t buf[kBundleLimitClient];
    std::vector<uint8_t> ref = net_form_to_bytes(b);
    // The reference is only worth timing if it writes the codec's exact bytes. Lengths are
    // compared first, so memcmp runs only when both images have ref.size() bytes.
    if (plain_encode(b, buf) != ref.size() || std::memcmp(buf, ref.data(), ref.size()) != 0) {
        st.SkipWithError("reference encoder disagrees with the codec");
        return;
    }
    for (auto _ : st) {
        benchmark::DoNotOptimize(plain_encode(b, buf));
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * b.wire_size());
}

// The decode reference: the same field reads as a plain loop over the image into
// reused forms, bounds checked once per form.
constexpr size_t kPlayerBytes = 11 + 96;  // header and payload of one NetForm_Player
// Decodes into the forms the caller already has and returns how many were filled. It stops at the
// end of the vector or at the first form that does not fit in the remaining bytes. The image must
// hold at least the 11-byte bundle header, which is stepped over unread; the kind byte of each
// form is not looked at either.
__attribute__((noinline)) size_t plain_decode(const uint8_t* in, size_t len, std::vector<NetForm_Player>& forms) {
    const uint8_t* r = in + 11;
    const uint8_t* end = in + len;
    size_t n = 0;
    for (NetForm_Player& p : forms) {
        // One test covers the 11 + 96 bytes read below. After the eleventh form of an 1188-byte
        // image, r equals end and 0 bytes are left.
        if (size_t(end - r) < kPlayerBytes) break;
        p.pid = int8_t(r[1]);
        p.hdr_flag = r[2];
        p.time_stamp = bytes::get_u32be(r + 3);
        p.src_spid = bytes::get_u32be(r + 7);
        r += 11;
        // Each reader takes its value before moving the cursor, so the order of the calls below is
        // the wire order.
        auto f4 = [&] { float v = bytes::get_f32be(r); r += 4; return v; };
        auto u4 = [&] { uint32_t v = bytes::get_u32be(r); r += 4; return v; };
        auto u2 = [&] { int16_t v = int16_t(bytes::get_u16be(r)); r += 2; return v; };
        for (float& v : p.pos) v = f4();
        for (float& v : p.rot) v = f4();
        for (float& v : p.vel) v = f4();
        for (float& v : p.dir) v = f4();
        p.flag = u4();
        p.vital = f4();
        p.pts_battle = u2(); p.pts_support = u2(); p.pts_conquer = u2(); p.pts_downed = u2(); p.pts_kill = u2();
        // The bytes as plain assignments: through an array of pointers the loads of the
        // pointers waited on the stores before them wherever the stack and the forms shared
        // their low address bits, and the reference's time changed with the heap's layout.
        p.stat = int8_t(r[0]);
        p.conquest_id = int8_t(r[1]);
        p.aiming = int8_t(r[2]);
        p.soldier = int8_t(r[3]);
        p.arms = int8_t(r[4]);
        p.lockon = int8_t(r[5]);
        p.damaged_parts = int8_t(r[6]);
        p.target_cpid = int8_t(r[7]);
        p.field_ratio = r[8];
        p.charge = r[9];
        // Steps over the ten single bytes read above by index: eight signed ones, then field_ratio
        // and charge.
        r += 10;
        p.damaged = u4(); p.prc_status = u4(); p.recognized = u4(); p.multilockon = u4(); p.aiming_target = u4();
        ++n;
    }
    return n;
}

void BM_DecodeFullBundlePlainLoop(benchmark::State& st) {
    NetForm_UdpMulti b = make_full_bundle();
    std::vector<uint8_t> img = net_form_to_bytes(b);
    std::vector<NetForm_Player> forms(b.list.size());
    // The tests run left to right and depend on it: the decode fills forms before they are
    // compared. A matching last form shows that the cursor stayed aligned through all those before
    // it.
    if (size_t(net_form_table_size(NetForm_Player::KIND)) != kPlayerBytes ||
        plain_decode(img.data(), img.size(), forms) != forms.size() ||
        !net_form_equal(forms.back(), *b.list.back()) ||
        std::memcmp(forms[0].pos, static_cast<const NetForm_Player&>(*b.list[0]).pos, sizeof forms[0].pos) != 0) {
        st.SkipWithError("reference decoder disagrees with the codec");
        return;
    }
    for (auto _ : st) {
        // The same forms are overwritten on every pass, so no allocation is timed.
        benchmark::DoNotOptimize(plain_decode(img.data(), img.size(), forms));
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(img.size()));
}

// The allocating decode's reference: the same plain loop into forms it makes for every
// bundle and ends after it (one allocation for them all), as the codec's reader does.
void BM_DecodeFullBundlePlainLoopFreshForms(benchmark::State& st) {
    NetForm_UdpMulti b = make_full_bundle();
    std::vector<uint8_t> img = net_form_to_bytes(b);
    const size_t n = b.list.size();
    for (auto _ : st) {
        // Constructed and destroyed inside the loop, so the vector's allocation, the forms'
        // initialisation and their release all count towards the time.
        std::vector<NetForm_Player> forms(n);
        benchmark::DoNotOptimize(plain_decode(img.data(), img.size(), forms));
        benchmark::DoNotOptimize(forms.data());
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(img.size()));
}

void BM_DecodeFullBundle(benchmark::State& st) {
    NetForm_UdpMulti b = make_full_bundle();
    std::vector<uint8_t> img = net_form_to_bytes(b);
    for (auto _ : st) {
        // The returned form is owned by f and destroyed at the end of each iteration, so freeing
        // the decoded bundle is timed too.
        std::unique_ptr<AbstractNetForm> f = net_form_read(img.data(), img.size());
        benchmark::DoNotOptimize(f.get());
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(img.size()));
}

void BM_DecodeFullBundleIntoReusedForms(benchmark::State& st) {
    // Decode cost without the allocations: the field reads alone.
    NetForm_UdpMulti b = make_full_bundle();
    std::vector<uint8_t> img = net_form_to_bytes(b);
    std::vector<NetForm_Player> forms(b.list.size());
    for (auto _ : st) {
        nf::Deserializer d(img.data(), uint32_t(img.size()));
        // Steps over the bundle's own header, leaving the reader at the first form's header.
        d.skip(11);
        for (NetForm_Player& p : forms) {
            // The header has to be read first: it moves the reader on to the payload that
            // deserialize expects.
            net_form_read_header(d, p);
            p.deserialize(d);
        }
        benchmark::DoNotOptimize(forms.data());
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(img.size()));
}

}  // namespace

// The function names registered here are the keys main passes to the reporter; renaming a
// benchmark means changing its ratio rows as well.
BENCHMARK(BM_EncodeFullBundle);
BENCHMARK(BM_EncodeFullBundlePlainLoop);
BENCHMARK(BM_DecodeFullBundle);
BENCHMARK(BM_DecodeFullBundleIntoReusedForms);
BENCHMARK(BM_DecodeFullBundlePlainLoop);
BENCHMARK(BM_DecodeFullBundlePlainLoopFreshForms);

// Written out instead of BENCHMARK_MAIN because the ratio rows need the reporter object after the
// run, once it has collected the times.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.ratio("BM_EncodeFullBundle", "BM_EncodeFullBundlePlainLoop");
    reporter.ratio("BM_DecodeFullBundleIntoReusedForms", "BM_DecodeFullBundlePlainLoop");
    // The allocating decode is set against both references: this row includes the price of its
    // allocations, the next one compares it with a loop that also makes its forms anew.
    reporter.ratio("BM_DecodeFullBundle", "BM_DecodeFullBundlePlainLoop");
    reporter.ratio("BM_DecodeFullBundle", "BM_DecodeFullBundlePlainLoopFreshForms");
    benchmark::Shutdown();
    return 0;
}
