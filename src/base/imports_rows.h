// The rows of a subsystem's imports table (docs/architecture.md), as its
// `<sub>_install.cpp` lists them: one row per entry with the real function. The same
// list serves two passes: installing puts each real function into its entry;
// checking compares every entry with its real function and counts the table's
// entries, so an entry left at its default or a row forgotten shows up.
//
//   void rows(ImportsRows& r) {
//       RenderImports& t = r.table("render", render_imports());
//       r.row("robot_view", t.robot_view, player_robot_view);
//   }
#pragma once
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

class ImportsRows {
public:
    enum Mode { kInstall, kCheck };
    explicit ImportsRows(Mode mode) : mode_(mode) {}
    ImportsRows(const ImportsRows&) = delete;
    ImportsRows& operator=(const ImportsRows&) = delete;

    // Starts the rows of one table; every member of an imports table is a function
    // pointer (or a group of them), so its size gives its entry count.
    template <class Table>
    Table& table(const char* name, Table& t) {
        static_assert(std::is_trivially_copyable_v<Table> && sizeof(Table) % sizeof(void (*)()) == 0,
                      "an imports table holds function pointers only");
        close();
        name_ = name;
        slots_ = sizeof(Table) / sizeof(void (*)());
        rows_ = 0;
        ++tables_;
        return t;
    }

    template <class F>
    void row(const char* entry, F& slot, F real) {
        static_assert(std::is_pointer_v<F> && std::is_function_v<std::remove_pointer_t<F>>);
        ++rows_;
        ++entries_;
        if (mode_ == kInstall) {
            slot = real;
            return;
        }
        if (slot && slot == real)
            ++real_;
        else
            not_real_.push_back(name_ + "." + entry);
    }

    // An entry whose working answer is a neutral one, not a call of its owner's: the
    // owner names no call for it yet, and it answers as a cabinet without that service
    // does. Installed like a row; checked, it counts as neutral (named), never as real.
    template <class F>
    void neutral_row(const char* entry, F& slot, F neutral) {
        static_assert(std::is_pointer_v<F> && std::is_function_v<std::remove_pointer_t<F>>);
        ++rows_;
        ++entries_;
        if (mode_ == kInstall) {
            slot = neutral;
            return;
        }
        if (slot && slot == neutral) {
            ++neutral_;
            neutral_names_.push_back(name_ + "." + entry);
        } else {
            not_real_.push_back(name_ + "." + entry);
        }
    }

    struct Neutral {
        size_t index;
        const char* entry;
    };
    // A table whose every entry starts as its working answer (services that need the
    // outside world, which tests replace): each entry is checked against its start value;
    // the ones listed in `neutral` are neutral answers, counted and named as such.
    template <class Table>
    void table_of_defaults(const char* name, Table& t, const Table& defaults, std::initializer_list<Neutral> neutral = {}) {
        table(name, t);
        constexpr size_t n = sizeof(Table) / sizeof(void (*)());
        void (*now[n])();
        void (*start[n])();
        std::memcpy(now, &t, sizeof t);
        std::memcpy(start, &defaults, sizeof t);
        for (size_t i = 0; i < n; ++i) {
            ++rows_;
            ++entries_;
            if (mode_ == kInstall) continue;
            const char* neutral_entry = nullptr;
            for (const Neutral& e : neutral)
                if (e.index == i) neutral_entry = e.entry;
            if (!now[i] || now[i] != start[i])
                not_real_.push_back(name_ + (neutral_entry ? "." + std::string(neutral_entry) : ": entry " + std::to_string(i)));
            else if (neutral_entry)
                ++neutral_, neutral_names_.push_back(name_ + "." + neutral_entry);
            else
                ++real_;
        }
    }

    // Ends the last table; afterwards the figures are final.
    void close() {
        if (name_.empty()) return;
        if (rows_ != slots_)
            not_real_.push_back(name_ + ": " + std::to_string(slots_) + " entries, " + std::to_string(rows_) +
                                " rows");
        name_.clear();
    }

    int tables() const { return tables_; }
    int entries() const { return entries_; }
    int real() const { return real_; }
    int neutral() const { return neutral_; }
    // "table.entry" of each neutral answer (check pass only).
    const std::vector<std::string>& neutral_names() const { return neutral_names_; }
    // "table.entry" of each entry that is not its real function (check pass only).
    const std::vector<std::string>& not_real() const { return not_real_; }

private:
    Mode mode_;
    std::string name_;
    size_t slots_ = 0, rows_ = 0;
    int tables_ = 0, entries_ = 0, real_ = 0, neutral_ = 0;
    std::vector<std::string> not_real_, neutral_names_;
};
