// SPDX-License-Identifier: MIT
#pragma once
// Builds a hot loop once per named target, picked at run time, where the
// target has them (x86-64); elsewhere, as in WebAssembly, once. Also the
// one target whose loops are written by hand for it.
#if defined(__x86_64__)
#define XMAS_TARGET_CLONES(...) __attribute__((target_clones(__VA_ARGS__)))
#else
#define XMAS_TARGET_CLONES(...)
#endif

// A loop written for byte permutes across a whole 64-byte register, built
// for them and run only where the processor has them.
#if defined(__x86_64__)
#define XMAS_BYTE_PERMUTES [[gnu::target("avx512f,avx512bw,avx512vbmi")]]

namespace pc {
inline bool HasBytePermutes() { return __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw"); }
}  // namespace pc
#endif
