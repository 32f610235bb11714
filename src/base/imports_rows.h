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
    // "table.entry" of each entry that is not its real function (check pass only).
    const std::vector<std::string>& not_real() const { return not_real_; }

private:
    Mode mode_;
    std::string name_;
    size_t slots_ = 0, rows_ = 0;
    int tables_ = 0, entries_ = 0, real_ = 0;
    std::vector<std::string> not_real_;
};
