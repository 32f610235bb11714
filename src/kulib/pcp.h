// PCP: the text protocol between kulib and the board's local processes.
// A message is a first line "request=<command>" (or "response=<command>"),
// then "<key>=<value>" lines, each ended by "\r\n", and an empty "\r\n" line
// that ends the message. An answer carries "result" = success,
// invalid_parameter, invalid_request or busy. Messages are untrusted: sizes,
// counts and characters are bounded.
#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

constexpr size_t kPcpMaxMessage = 4096;
constexpr size_t kPcpMaxParams = 32;
constexpr size_t kPcpMaxKey = 32;
constexpr size_t kPcpMaxValue = 1024;
constexpr int kPcpConnectMs = 2000;   // longest wait for a process to take a link

struct PcpMessage {
    bool response = false;      // false: "request"
    std::string command;
    std::vector<std::pair<std::string, std::string>> params;
    const std::string* get(const std::string& key) const;
    void set(const std::string& key, const std::string& value);
};

std::string pcp_encode(const PcpMessage& m);   // empty when the message breaks a limit
enum class PcpParse { Complete, NeedMore, Malformed };
// Decodes one message from the front of data; *used gets its length.
PcpParse pcp_decode(const char* data, size_t n, PcpMessage* out, size_t* used);
// Result word -> kulib code: success 0, busy -6, invalid_parameter -7,
// invalid_request -8, anything else -9.
int pcp_result_code(const std::string* result);
const char* pcp_result_word(int code);

// The board's local processes.
enum class PcpProcess : int { Master = 0, Storage, Network, Fetcher, Deliver, Catcher, Install, Count };
const char* pcp_process_name(PcpProcess p);

// Where a process is reached: port 0 = the in-process stand-in (default),
// else 127.0.0.1:port. The setting QVD_PCP_PORT_BASE gives port base + index.
void pcp_set_port(PcpProcess p, int port);
int pcp_port(PcpProcess p);

// While on, a quit signal (SIGINT/SIGTERM) ends every wait of the clients at
// once (the start-up); off (the default, and for the teardown's last reports)
// the waits run to their bounds.
void pcp_cancel_waits_on_quit(bool on);

// A non-blocking client of one process: one request at a time.
class PcpClient {
public:
    explicit PcpClient(PcpProcess p) : proc_(p) {}
    ~PcpClient();
    PcpClient(const PcpClient&) = delete;
    PcpClient& operator=(const PcpClient&) = delete;

    int open();                    // 0, -4 already open, -5 cannot connect
    void close();
    bool is_open() const { return open_; }
    // 0 when sent (the answer comes later), non-zero when it could not be sent.
    int request(const PcpMessage& m);
    // Polls the pending request: 1 busy (no answer yet), 0 done, or an error.
    int process();
    int result() const { return last_; }
    bool pending() const { return pending_; }
    const PcpMessage& answer() const { return answer_; }
    // request, then process until answered or timeout_ms passes (-9 on time-out).
    int call(const PcpMessage& m, int timeout_ms = 2000);

private:
    PcpProcess proc_;
    bool open_ = false;
    bool pending_ = false;
    int fd_ = -1;
    int last_ = 0;
    std::string sent_command_;
    std::string inbuf_;
    std::string local_answer_;   // in-process transport: the stand-in's reply
    PcpMessage answer_;
};
