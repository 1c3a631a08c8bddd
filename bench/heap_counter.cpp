// SPDX-License-Identifier: GPL-3.0-or-later
// bench/heap_counter.cpp: counts heap allocations. The program's own malloc, calloc and realloc
// stand in front of the C library's, so operator new, the C library and every other library
// loaded into the process are counted alike. free is left to the C library: it takes back what
// its own entry points gave.
#include <dlfcn.h>
#include <execinfo.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "bench.h"

#if defined(__SANITIZE_ADDRESS__)
#define K3_BENCH_NO_MALLOC_COUNT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define K3_BENCH_NO_MALLOC_COUNT 1
#endif
#endif

namespace {
// Plain counters: only threads that switched counting on touch them, and the benchmark does
// that on its main thread alone.
thread_local bool counting = false;
HeapCategory current_category = HEAP_OTHER;
HeapCounts counts = {};

bool tracing_origins = false;

// The C and C++ run-time only pass a request on (operator new, strdup, fopen...): the caller
// that counts is the next one out.
bool runtime_library(const char* path) {
    const char* name = std::strrchr(path, '/');
    name = name != nullptr ? name + 1 : path;
    static const char* const RUNTIME[] = {"libc.so", "libstdc++.so", "libgcc_s.so", "libm.so", "ld-linux"};
    for (const char* prefix : RUNTIME)
        if (std::strncmp(name, prefix, std::strlen(prefix)) == 0) return true;
    return false;
}

void count_library(const char* path) {
    const char* name = std::strrchr(path, '/');
    name = name != nullptr ? name + 1 : path;
    constexpr int LAST = HeapCounts::HEAP_LIBRARY_SLOTS - 1;
    for (int k = 0; k < LAST; ++k) {
        if (counts.library[k] == nullptr) counts.library[k] = name;   // names live as long as the library
        if (std::strcmp(counts.library[k], name) == 0) {
            counts.library_calls[k] += 1;
            return;
        }
    }
    counts.library[LAST] = "(other libraries)";
    counts.library_calls[LAST] += 1;
}

// Frame 0 is this function and frame 1 the malloc, calloc or realloc below that called it.
[[gnu::noinline, maybe_unused]] void note_origin() {
    static const void* const program = [] {
        Dl_info info{};
        return dladdr(reinterpret_cast<const void*>(&runtime_library), &info) != 0 ? info.dli_fbase : nullptr;
    }();
    void* frames[64];
    const int depth = backtrace(frames, 64);
    for (int i = 2; i < depth; ++i) {
        Dl_info info{};
        if (dladdr(frames[i], &info) == 0 || info.dli_fname == nullptr) continue;
        if (info.dli_fbase == program) break;
        if (runtime_library(info.dli_fname)) continue;
        if (current_category != HEAP_BUFFER_SWAP) count_library(info.dli_fname);
        return;
    }
    counts.own_calls[current_category] += 1;
}

[[gnu::always_inline]] inline void note(std::size_t bytes) {
    if (!counting) return;
    counts.calls[current_category] += 1;
    counts.bytes[current_category] += bytes;
    if (tracing_origins) {
        counting = false;   // the stack walk may allocate (the unwinder's first use)
        note_origin();
        counting = true;
    }
}
}  // namespace

#ifndef K3_BENCH_NO_MALLOC_COUNT
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);

void* malloc(std::size_t size) {
    note(size);
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
    note(count * size);
    return __libc_calloc(count, size);
}

void* realloc(void* pointer, std::size_t size) {
    note(size);
    return __libc_realloc(pointer, size);
}
}
bool heap_counter_available() { return true; }
#else
bool heap_counter_available() { return false; }
#endif

// The buffer swap, counted apart: what the window system allocates per picture is not the
// game's. The program's own glutSwapBuffers stands in front of freeglut's and calls it.
extern "C" void glutSwapBuffers() {
    using Swap = void (*)();
    static Swap real_swap = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glutSwapBuffers"));
    const HeapCategory before = current_category;
    current_category = HEAP_BUFFER_SWAP;
    if (real_swap) real_swap();
    current_category = before;
}

void heap_count_on_this_thread(bool on) { counting = on; }
void heap_set_category(HeapCategory category) { current_category = category; }
HeapCategory heap_category() { return current_category; }
HeapCounts heap_counts() { return counts; }
void heap_reset_counts() { counts = HeapCounts{}; }
void heap_trace_origins(bool on) {
    if (on) {
        void* warm[4];
        backtrace(warm, 4);   // loads the unwinder now rather than inside a counted call
    }
    tracing_origins = on;
}
