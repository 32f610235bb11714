// Replaces entries of a subsystem's imports table for one test and puts the table back.
//   ScopedImports<RenderImports> imp(render_imports());
//   imp->robot_view = my_view;
#pragma once

template <class Table>
class ScopedImports {
public:
    explicit ScopedImports(Table& table) : table_(table), saved_(table) {}
    ~ScopedImports() { table_ = saved_; }
    ScopedImports(const ScopedImports&) = delete;
    ScopedImports& operator=(const ScopedImports&) = delete;
    Table* operator->() { return &table_; }
    Table& operator*() { return table_; }

private:
    Table& table_;
    Table saved_;
};
