// Which processor forms of the kernels this build compiles. Building with
// VIMORATAG_PORTABLE defined (the CMake option VIMORATAG_SIMD=OFF) leaves only
// the plain C forms, so they are built and tested on every processor too.
#ifndef VIMORATAG_CORE_SIMD_H
#define VIMORATAG_CORE_SIMD_H

#if !defined(VIMORATAG_PORTABLE) && defined(__SSE2__)
#define VT_HAS_SSE2 1
#else
#define VT_HAS_SSE2 0
#endif

#if !defined(VIMORATAG_PORTABLE) && defined(__aarch64__)
#define VT_HAS_NEON 1
#else
#define VT_HAS_NEON 0
#endif

// x86-64 processors with AVX2 take wider forms of the per-frame kernels,
// chosen when the call is made (the build's baseline stays SSE2, so the same
// library runs on every x86-64 processor). The forms are exact integer
// arithmetic: every processor gives the same bytes.
#if VT_HAS_SSE2 && defined(__x86_64__) && defined(__GNUC__)
#define VT_HAS_AVX2 1
#else
#define VT_HAS_AVX2 0
#endif

namespace QVVimoraTag {

#if VT_HAS_AVX2
// Whether this processor and its operating system run AVX2 code (the
// compiler's run-time check also asks whether the system saves the wide
// registers). The answer is read from what the runtime found at load time.
inline bool CpuHasAvx2() { return __builtin_cpu_supports("avx2"); }
#endif

}  // namespace QVVimoraTag

// Opens and closes a region of a source file whose functions are compiled
// for AVX2. Standard and project headers go above the region, so that no
// inline function shared with other files is compiled for AVX2.
#if defined(__clang__)
#define VT_AVX2_BEGIN _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define VT_AVX2_END _Pragma("clang attribute pop")
#else
#define VT_AVX2_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define VT_AVX2_END _Pragma("GCC pop_options")
#endif

#endif  // VIMORATAG_CORE_SIMD_H
