// SPDX-License-Identifier: MIT
// Counts a libretro core's retro_run calls as the frontend makes them, and
// the gaps between them that a 70.086 Hz display would show as a picture
// held twice (more than one and a half retraces) or one never shown (less
// than half), from outside the core: loaded into the frontend with
// LD_PRELOAD, it hands out a counting retro_run in place of the core's own,
// and at exit writes its figures to the file RUN_COUNTER_OUT names.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static void (*real_run)(void);
static long runs, late, early;
static double first, last, longest;

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

static void CountedRun(void) {
  const double now = Now(), period = 1 / 70.086;
  if (runs == 0) first = now;
  if (runs > 0) {
    const double gap = now - last;
    if (gap > 1.5 * period) late += 1;
    if (gap < 0.5 * period) early += 1;
    if (gap > longest) longest = gap;
  }
  last = now;
  ++runs;
  real_run();
}

__attribute__((destructor)) static void Report(void) {
  if (!runs) return;
  const char* path = getenv("RUN_COUNTER_OUT");
  FILE* out = path ? fopen(path, "w") : NULL;
  if (!out) return;
  fprintf(out, "runs %ld\nseconds %.3f\nrate %.4f\nlate %ld\nearly %ld\nlongest_ms %.2f\n", runs, last - first,
          (runs - 1) / (last - first), late, early, longest * 1e3);
  fclose(out);
}

void* dlsym(void* handle, const char* name) {
  static void* (*real)(void*, const char*);
  if (!real) real = dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.2.5");
  void* symbol = real(handle, name);
  if (symbol && strcmp(name, "retro_run") == 0) {
    real_run = (void (*)(void))symbol;
    return (void*)&CountedRun;
  }
  return symbol;
}
