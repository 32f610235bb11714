// Runs the real program headless in a temporary storage root, for end-to-end tests.
#pragma once
#include <csignal>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/picture.h"  // the frames the program captures (read_ppm)

// Occurrences of a text in another (log lines).
size_t count_of(const std::string& text, const std::string& what);
// The digits right after the first `key` in a text ("" when the key is not there).
std::string digits_after(const std::string& text, const std::string& key);
// The last End the stand-in title server recorded in its record folder (end.N.txt, the
// highest N); "" when it recorded none.
std::string last_recorded_end(const std::string& record_dir);
// The log's lines that say a screen went without its art: a file of the demo set that could
// not be opened, a layout's missing composition or a layout that could not be set up, a
// sprite without a picture, a cue the sound bank lacks. Empty when every screen had its own.
std::vector<std::string> missing_art_lines(const std::string& log);

// A TCP port free on `address` for this run (tests of other trees run beside, so each
// salt picks its own range above 36000); 0 when none was found.
uint16_t free_tcp_port(const uint8_t address[4], int salt);

// Runs of the harness come without a card reader: the program runs as a cabinet whose
// operator switched the reader off (QVD_TEST_NO_CARD_READER), unless a reader was named for
// its storage root (a CardReaderTool names its root; this names one for a reader that comes later).
void expect_card_reader(const std::string& storage_root);

struct ProgramRun {
    std::string dir;         // temporary working folder (storage root under it)
    std::string log;         // standard error and output of the program
    int exit_code = -1;      // exit status, or -1
    int term_signal = 0;     // signal that ended it, or 0
    bool timed_out = false;
};

class Program {
public:
    Program();               // makes a fresh temporary folder with rom/ linked in
    // A second program in the same folder (another cabinet of the machine): its output
    // goes to <name>.txt; the folder stays the first one's.
    Program(const Program& beside, const std::string& name);
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    ~Program();              // removes the folder it made
    const std::string& dir() const { return dir_; }
    std::string storage_root() const { return dir_ + "/drive"; }
    // Starts the program with extra arguments and environment (an empty value removes
    // the variable: {"QVD_STORAGE_ROOT", ""} lets the program choose its own root).
    bool start(const std::vector<std::string>& args = {}, const std::map<std::string, std::string>& env = {});
    bool wait_for_log(const std::string& text, int timeout_ms);  // polls the output
    void signal(int sig);
    ProgramRun wait(int timeout_ms);  // kills with SIGKILL after the time-out
    std::string output() const;
    int pid() const { return pid_; }
    // With QVD_TEST_CAPTURE=path given to start: asks for the next presented frame (SIGUSR1)
    // and reads it; false after the time-out.
    bool capture(const std::string& path, Picture* out, int timeout_s = 60);
    // Writes a file into the run's folder (an input script, a card); returns its path.
    std::string write_file(const std::string& name, const std::string& text) const;
    // An input script for the run: the environment entry that hands it to the program.
    std::pair<std::string, std::string> input_script(const std::string& text) const {
        return {"QVD_TEST_INPUT", write_file("input.txt", text)};
    }

private:
    std::string dir_;
    std::string out_ = "output.txt";
    bool owns_dir_ = true;
    int pid_ = -1;
};

// Frames the program captures from its input script, read in order as it writes them: a
// capture every `every` frames from a frame of the script's clock, `count` in all, each file
// <name>-N.ppm in the run's folder. Frames counted by the program stay the same however fast
// the machine runs; the test reads them at its own pace (the program does not wait for it).
class ScriptCaptures {
public:
    ScriptCaptures(const Program& p, std::string name) : p_(p), name_(std::move(name)) {}
    // The script lines of `count` more captures, the first at frame `from`; appends to the
    // captures already planned.
    std::string lines(long from, int every, int count);
    // The next capture: waits for its log line (the wall clock only as a guard against a hang),
    // reads it and removes its file. False when the program ended first or the guard passed.
    bool next(Picture* out, int watchdog_ms = 600000);
    int read() const { return next_; }
    // The log line that said the last capture read was written.
    std::string last_line() const;
    int planned() const { return planned_; }

private:
    std::string path(int n) const;
    const Program& p_;
    std::string name_;
    int planned_ = 0, next_ = 0;
};

// A helper program beside a run (the card reader tool, a stand-in server): started
// directly, its output kept in <run folder>/<name>.txt, stopped with SIGTERM at the end.
class Helper {
public:
    Helper(const Program& p, std::string name);
    ~Helper();
    bool start(const std::string& path, const std::vector<std::string>& args);
    bool wait_for_log(const std::string& text, int timeout_ms) const;
    std::string output() const;
    int stop();   // SIGTERM and wait; the exit status (-1 when it did not exit by itself)
    void kill_now();  // SIGKILL and wait: a server lost without a word to its peers
    bool running() const { return pid_ > 0; }

protected:
    std::string dir_, name_;
    int pid_ = -1;
};

// The emulated card reader (tools/cardrd) on the run's reader port (COM1's pty under
// the storage root), with a control FIFO for "insert [FILE]", "remove" and "quit".
class CardReaderTool : public Helper {
public:
    explicit CardReaderTool(const Program& p) : Helper(p, "cardrd"), root_(p.storage_root()) {
        expect_card_reader(root_);
    }
    // A reader on another storage root's port (a cabinet that chose its own root).
    CardReaderTool(const Program& p, const std::string& root, const std::string& name)
        : Helper(p, name), root_(root) {
        expect_card_reader(root_);
    }
    bool start(const std::string& card_file, const std::vector<std::string>& extra = {});
    bool control(const std::string& line) const;
    std::string link() const { return root_ + "/board/serial/COM1"; }

private:
    std::string root_;
};
