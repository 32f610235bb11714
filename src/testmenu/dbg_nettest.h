// The network test screen ("NETT"): response times of the upload server's alive check
// (HTTP) and of a UDP round trip to the matching server, measured at an interval and
// plotted over up to a day; log mode plots recorded lines of "resp.txt" instead.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace htmg {
struct HttpRequest;
}

struct NetTestSeries;

// The measuring objects: one request at a time, polled each frame.
class CommBase {
public:
    virtual ~CommBase();
    virtual int start(NetTestSeries* series) = 0;  // 0 started, 1 retry next frame, -1 skip
    virtual void poll() = 0;
    int state = 0;  // 0 idle, 1 waiting, 2 answered, 3 failed
    NetTestSeries* series = nullptr;
    uint32_t start_us = 0;
    int64_t start_stamp = 0;
    float result = -1.f;
};

class CommHttp : public CommBase {
public:
    CommHttp();
    ~CommHttp() override;
    int start(NetTestSeries* series) override;
    void poll() override;  // comm_http_poll
    std::unique_ptr<htmg::HttpRequest> client;
    bool client_busy = false;
};

class CommTstr : public CommBase {
public:
    int start(NetTestSeries* series) override;
    void poll() override;  // comm_tstr_poll
};

struct NetTestSample {
    int64_t time;
    float value;
};

constexpr int NET_TEST_RING = 1024;
struct NetTestSeries {
    int32_t index = 0;
    std::string text;
    bool resolved = false;
    CommBase* comm = nullptr;
    float average = 0.f, recent = 0.f;
    int32_t count = 0;
    float largest = 0.f, smallest = 0.f;
    int64_t oldest = 0, newest = 0;
    int32_t timeout = 10000;
    uint32_t colour = 0;
    std::vector<NetTestSample> ring = std::vector<NetTestSample>(NET_TEST_RING);
};

void net_series_add_sample(NetTestSeries& s, float value, int64_t time);
// Averages and the oldest and newest sample times at `now` (seconds).
void net_series_update_stats(NetTestSeries& s, int64_t now);
uint32_t net_series_colour(int index);

// Reads recorded "#HttpResp" lines into `out` (cleared first): six comma-separated
// fields, series index below 5, a parsable date; anything else is skipped. Lines longer
// than 1023 characters are skipped whole. Returns the lines used.
int net_test_load_resp(FILE* f, std::vector<NetTestSeries>& out);
