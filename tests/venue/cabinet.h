// Cabinet processes for the venue network tests: each runs on its own loopback
// address 127.0.0.(10+k); the ports are picked per test run.
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "base/task.h"
#include "platform/clock.h"
#include "venue/lfs_client.h"
#include "venue/lfs_server.h"
#include "venue/lfs_store.h"
#include "venue/venue_task.h"

inline LfsNetConfig venue_net(int cabinet, uint16_t base_port) {
    LfsNetConfig n;
    n.bind_addr[0] = 127;
    n.bind_addr[1] = 0;
    n.bind_addr[2] = 0;
    n.bind_addr[3] = uint8_t(10 + cabinet);
    n.tcp_port = base_port;
    n.probe_port = uint16_t(base_port + 1);
    n.client_probe_port = uint16_t(base_port + 2);
    return n;
}

inline uint16_t venue_port_guess(int attempt) {
    return uint16_t(21000 + ((unsigned(getpid()) * 7 + unsigned(attempt) * 131) % 9000) * 4);
}

// A child process that runs `body` and then waits to be killed. `body` reports
// through its result whether it started; the parent reads that from a pipe.
struct CabinetProcess {
    pid_t pid = -1;
    bool start(const std::function<bool()>& body) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            char ok = body() ? 1 : 0;
            if (write(fds[1], &ok, 1) != 1) _exit(2);
            for (;;) plat_sleep_us(100000);
        }
        close(fds[1]);
        char ok = 0;
        bool got = read(fds[0], &ok, 1) == 1 && ok == 1;
        close(fds[0]);
        if (!got) stop();
        return got;
    }
    void stop() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
    ~CabinetProcess() { stop(); }
};

// Polls until the predicate holds or the time (ms) runs out.
inline bool venue_wait(const std::function<bool()>& pred, int ms = 10000) {
    for (int i = 0; i < ms / 10; ++i) {
        if (pred()) return true;
        plat_sleep_us(10000);
    }
    return pred();
}

// Posts a request and waits for its end; the state, kind and answer.
struct VenueAnswer {
    int32_t state = -1;
    int32_t kind = 0;
    std::string data;
};
inline VenueAnswer venue_ask(LfsClient& c, const std::string& text, const std::string& payload = "", uint8_t timeout = 10) {
    VenueAnswer a;
    int32_t id = c.request(text, payload.data(), payload.size(), timeout);
    if (id < 0) return a;
    venue_wait([&] { return c.poll_response(id, nullptr) <= 0; }, 15000);
    a.state = c.take_response(id, &a.kind, &a.data);
    return a;
}

// Opens the venue task as its venue's server on 127.0.0.1:port (its own client looks for
// it there) and runs one frame; true when the service listens. On false the task is open
// without a service: the caller closes it before the next try.
inline bool venue_task_try_loopback_server(uint32_t group, uint16_t port) {
    VenueTaskConfig cfg;
    cfg.server = true;
    cfg.group_id = group;
    cfg.net = venue_net(0, port);
    cfg.net.bind_addr[3] = 1;
    venue_task_open(cfg);
    run_tasks();
    return venue_task_service_started();
}
