// cardrd: the emulated IC-card reader, as a tool beside the running program. It speaks
// the reader's protocol on the program's reader port and writes every card the program
// writes back into the card file, atomically.
//
//   cardrd --link PATH|tcp:PORT --card FILE [--insert-at SECONDS] [--remove-at SECONDS]
//          [--control FIFO] [--verbose]
//   cardrd --dump CARD
//   cardrd --diff OLD NEW
//
// --dump prints every field of a card file, one "name = value" a line (the file's header,
// each block's status, the record's fields by name; the secrets only as "(set)"/"(none)").
// --diff prints the fields whose values differ, "name: OLD -> NEW", and exits 1 when any do
// (0 when none, 2 when a file is not a card file), like diff.
//
// --link: the program's pty (<root>/board/serial/COM1 by default; waited for while it is
//   not there yet, and again after the program ends or restarts), or tcp:PORT to listen
//   on 127.0.0.1:PORT for a program started with QVD_SERIAL_COM1=tcp:PORT.
// --card: the card file (rom/card/*.card are demo cards); inserted at once unless
//   --insert-at says when (seconds after the start); --remove-at takes it out again.
// --control: a FIFO (made when missing) taking lines "insert [FILE]", "remove", "quit",
//          "stall SECONDS" (bytes read and not answered for that long).
// Every command served is printed ("cardrd: READ block 0: ok, card 1002"); STATUS polls
// only when their answer changes, unless --verbose. Ends on SIGINT/SIGTERM or "quit".
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "card/carddump.h"
#include "card/cardfile.h"
#include "card/reader_emu.h"
#include "platform/clock.h"
#include "platform/serial.h"
#include "platform/signals.h"

namespace {

void say(const char* fmt, ...) {
    std::va_list ap;
    va_start(ap, fmt);
    std::fputs("cardrd: ", stdout);
    std::vfprintf(stdout, fmt, ap);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    va_end(ap);
}

int usage(const char* why) {
    std::fprintf(stderr, "cardrd: %s\n", why);
    std::fprintf(stderr,
                 "usage: cardrd --link PATH|tcp:PORT --card FILE [--insert-at SECONDS] [--remove-at SECONDS]\n"
                 "              [--control FIFO] [--verbose]\n"
                 "       cardrd --dump CARD\n"
                 "       cardrd --diff OLD NEW\n");
    return 2;
}

bool parse_seconds(const char* s, double* out) {
    if (!s || !*s || std::strlen(s) > 16) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(s, &end);
    if (errno || !end || *end || !(v >= 0.0) || v > 7 * 86400.0) return false;
    *out = v;
    return true;
}

// The control FIFO: opened for reading and writing so that a writer closing it is not an end.
struct Control {
    int fd = -1;
    std::string pending;
    bool open(const std::string& path, std::string* why) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno != ENOENT || ::mkfifo(path.c_str(), 0600) != 0) {
                *why = path + ": " + std::strerror(errno);
                return false;
            }
        } else if (!S_ISFIFO(st.st_mode)) {
            *why = path + " exists and is not a FIFO";
            return false;
        }
        fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) *why = path + ": " + std::strerror(errno);
        return fd >= 0;
    }
    // The next whole line, or false.
    bool line(std::string* out) {
        if (fd < 0) return false;
        char buf[512];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0) pending.append(buf, size_t(n));
        const size_t nl = pending.find('\n');
        if (nl == std::string::npos) {
            if (pending.size() > 4096) pending.clear();   // no line that long is a command
            return false;
        }
        *out = pending.substr(0, nl);
        pending.erase(0, nl + 1);
        while (!out->empty() && (out->back() == '\r' || out->back() == ' ')) out->pop_back();
        return true;
    }
};

std::string describe(const ReaderServed& s, const CardFile& card) {
    if (!s.answered) return std::string(cardlink_command_name(s.cmd)) + ": not answered";
    char buf[128];
    const char* result = s.result == cardlink::OK ? "ok" : s.result == cardlink::NO_CARD ? "no card" : "failed";
    switch (s.cmd) {
    case cardlink::INIT: return s.result == 1 ? "INIT: ready" : "INIT: failed";
    case cardlink::STATUS:
        if (s.result <= 0) return "STATUS: no card";
        std::snprintf(buf, sizeof buf, "STATUS: card in, %d block%s", s.result, s.result == 1 ? "" : "s");
        return buf;
    case cardlink::READ:
        if (s.result == cardlink::OK)
            std::snprintf(buf, sizeof buf, "READ block %d: ok, card %u", s.block, unsigned(card.card_id));
        else
            std::snprintf(buf, sizeof buf, "READ block %d: %s", s.block, result);
        return buf;
    case cardlink::WRITE:
        std::snprintf(buf, sizeof buf, "WRITE block %d: %s", s.block, result);
        return buf;
    case cardlink::EJECT: return "EJECT: card out";
    default:
        std::snprintf(buf, sizeof buf, "command 0x%02x: failed (not a reader command)", unsigned(s.cmd));
        return buf;
    }
}

bool load_card(const char* path, CardFile* out) {
    if (card_file_load(*out, path)) return true;
    std::fprintf(stderr, "cardrd: %s is not a card file (or cannot be read)\n", path);
    return false;
}

int dump(const char* path) {
    CardFile f;
    if (!load_card(path, &f)) return 2;
    for (const CardField& c : card_file_fields(f)) std::printf("%s = %s\n", c.name.c_str(), c.value.c_str());
    return 0;
}

int diff(const char* old_path, const char* new_path) {
    CardFile a, b;
    if (!load_card(old_path, &a) || !load_card(new_path, &b)) return 2;
    const std::vector<CardFieldChange> changes = card_fields_diff(card_file_fields(a), card_file_fields(b));
    for (const CardFieldChange& c : changes)
        std::printf("%s: %s -> %s\n", c.name.c_str(), c.before.c_str(), c.after.c_str());
    return changes.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--dump") == 0)
        return argc == 3 ? dump(argv[2]) : usage("--dump takes one card file");
    if (argc >= 2 && std::strcmp(argv[1], "--diff") == 0)
        return argc == 4 ? diff(argv[2], argv[3]) : usage("--diff takes two card files");
    std::string link, card_path, control_path;
    double insert_at = -1, remove_at = -1;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--verbose") {
            verbose = true;
        } else if (a == "--link" && v) {
            link = v;
            ++i;
        } else if (a == "--card" && v) {
            card_path = v;
            ++i;
        } else if (a == "--control" && v) {
            control_path = v;
            ++i;
        } else if (a == "--insert-at" && v) {
            if (!parse_seconds(v, &insert_at)) return usage("--insert-at takes seconds (0 .. one week)");
            ++i;
        } else if (a == "--remove-at" && v) {
            if (!parse_seconds(v, &remove_at)) return usage("--remove-at takes seconds (0 .. one week)");
            ++i;
        } else if (a == "--help" || a == "-h") {
            usage("the emulated IC-card reader");
            return 0;
        } else {
            return usage(("unknown or incomplete argument " + a).c_str());
        }
    }
    if (link.empty()) return usage("--link is needed");
    if (card_path.empty()) return usage("--card is needed");
    CardFile card;
    if (!card_file_load(card, card_path)) {
        std::fprintf(stderr, "cardrd: %s is not a card file (or cannot be read)\n", card_path.c_str());
        return 2;
    }
    if (insert_at < 0) insert_at = 0;
    std::string why;
    PlatSerialDevice* dev = plat_serial_device_open(link, &why);
    if (!dev) {
        std::fprintf(stderr, "cardrd: %s\n", why.c_str());
        return 1;
    }
    Control control;
    if (!control_path.empty() && !control.open(control_path, &why)) {
        std::fprintf(stderr, "cardrd: control %s\n", why.c_str());
        plat_serial_device_close(dev);
        return 1;
    }
    plat_install_quit_signals();
    CardReaderEmu emu;
    emu.keep_writes(false);
    say("reader on %s, card %s (card %u, %zu block%s)", link.c_str(), card_path.c_str(), unsigned(card.card_id),
        card.blocks.size(), card.blocks.size() == 1 ? "" : "s");

    const uint64_t start = plat_usec();
    bool inserted_once = false, removed_once = false, was_up = false, quit = false;
    int last_status = -2;
    std::vector<uint8_t> out;
    double stall_until = 0;
    while (!quit && !plat_quit_signalled()) {
        const double now = double(plat_usec() - start) / 1e6;
        if (!inserted_once && now >= insert_at) {
            inserted_once = true;
            emu.insert(card);
            say("card %u inserted", unsigned(card.card_id));
        }
        if (!removed_once && remove_at >= 0 && now >= remove_at) {
            removed_once = true;
            emu.remove();
            say("card removed");
        }
        std::string cmd;
        while (control.line(&cmd)) {
            if (cmd == "quit") {
                quit = true;
            } else if (cmd == "remove") {
                emu.remove();
                say("card removed");
            } else if (cmd == "insert" || cmd.rfind("insert ", 0) == 0) {
                if (cmd.size() > 7) {
                    CardFile other;
                    const std::string path = cmd.substr(7);
                    if (!card_file_load(other, path)) {
                        say("control: %s is not a card file; nothing inserted", path.c_str());
                        continue;
                    }
                    card = other;
                    card_path = path;
                }
                emu.insert(card);
                say("card %u inserted (%s)", unsigned(card.card_id), card_path.c_str());
            } else if (cmd.rfind("stall ", 0) == 0) {
                // The reader stops answering for a while (what a reader under load does).
                const double secs = std::atof(cmd.c_str() + 6);
                stall_until = now + (secs > 0 ? (secs < 600 ? secs : 600) : 0);
                say("stalled for %.1f s", stall_until - now);
            } else if (!cmd.empty()) {
                say("control: unknown command \"%.64s\" (insert [FILE], remove, quit, stall SECONDS)", cmd.c_str());
            }
        }
        if (!plat_serial_device_ready(dev)) {
            if (was_up) {
                emu.link_lost();
                say("link closed; waiting for the program");
            }
            was_up = false;
            plat_serial_device_wait(dev, 50);
            continue;
        }
        if (!was_up) say("link open");
        was_up = true;
        plat_serial_device_wait(dev, 20);
        uint8_t buf[8192];
        int n = plat_serial_device_read(dev, buf, sizeof buf);
        if (n <= 0) continue;
        if (now < stall_until) continue;   // heard and not answered
        if (stall_until > 0) {
            stall_until = 0;
            say("answering again");
        }
        out.clear();
        emu.serve(buf, size_t(n), out, [&](const ReaderServed& s) {
            if (s.cmd == cardlink::STATUS && s.answered && !verbose) {
                if (s.result == last_status) return;
                last_status = s.result;
            }
            say("%s", describe(s, emu.card()).c_str());
            if (s.card_written) {
                card = emu.card();
                if (card_file_save(card, card_path)) say("card %u saved to %s", unsigned(card.card_id), card_path.c_str());
                else say("card %u could NOT be saved to %s: %s", unsigned(card.card_id), card_path.c_str(), std::strerror(errno));
            }
            if (s.cmd == cardlink::EJECT) last_status = -2;
        });
        if (!out.empty() && !plat_serial_device_write(dev, out.data(), out.size())) say("link closed while answering");
    }
    say("stopped");
    if (control.fd >= 0) ::close(control.fd);
    plat_serial_device_close(dev);
    return 0;
}
