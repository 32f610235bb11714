// Minimal tagged heap over malloc (the full heap layer replaces this).
#include "core/heap.h"

#include <cstdlib>
#include <cstring>

void mem_init() {}
void mem_exit() {}
void* mem_alloc_tagged(size_t bytes, uint32_t) { return std::malloc(bytes ? bytes : 1); }
void* mem_calloc_tagged(size_t count, size_t size, uint32_t) { return std::calloc(count ? count : 1, size ? size : 1); }
void* mem_alloc(size_t bytes) { return std::malloc(bytes ? bytes : 1); }
void* mem_realloc(void* p, size_t bytes) { return std::realloc(p, bytes ? bytes : 1); }
void mem_free(void* p) { std::free(p); }
