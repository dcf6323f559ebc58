// SPDX-License-Identifier: MIT
#pragma once
// Builds a hot loop once per named target, picked at run time, where the
// target has them (x86-64); elsewhere, as in WebAssembly, once.
#if defined(__x86_64__)
#define XMAS_TARGET_CLONES(...) __attribute__((target_clones(__VA_ARGS__)))
#else
#define XMAS_TARGET_CLONES(...)
#endif
