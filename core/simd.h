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

#endif  // VIMORATAG_CORE_SIMD_H
