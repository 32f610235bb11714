// Child processes: started directly from an argument vector (no shell), with no
// descriptor inherited beyond the standard three, and polled for their exit without
// blocking. The caller keeps the pid; an exited child is reaped by the poll that
// reports it.
#pragma once
#include <cstdint>

// argv ends with a null; argv[0] is looked up on PATH. The pid, or -1.
int64_t plat_process_spawn(char* const argv[]);
// 1 exited (*code: its exit status, 128 + signal when killed), 0 still running,
// -1 no such child.
int plat_process_poll(int64_t pid, uint32_t* code);
