// Heap allocations made so far by this benchmark program: process_bench.cpp
// replaces the global operator new and counts every call.
#ifndef VIMORATAG_BENCH_ALLOC_COUNTER_H
#define VIMORATAG_BENCH_ALLOC_COUNTER_H

#include <cstdint>

namespace vt_bench {

uint64_t HeapAllocations();

}  // namespace vt_bench

#endif  // VIMORATAG_BENCH_ALLOC_COUNTER_H
