// SPDX-License-Identifier: MIT
// The shared tables made and addressed, and the demo's random generator.
#include "tables/shared_state.h"

#include <memory>
#include <new>
#include <stdexcept>

#include "platform/program.h"

namespace {
std::unique_ptr<SharedState> g_shared;

// Knuth's MMIX linear congruential generator: small, and the same sequence
// with every compiler and standard library.
constexpr std::uint64_t kRandomStart = 0x5851F42D4C957F2DULL;
}  // namespace

void CreateSharedState() {
  g_shared.reset();
  g_shared.reset(new (std::nothrow) SharedState());
  if (!g_shared) pc::Fatal(pc::RunError::OutOfMemory, "DemoMain");
  g_shared->RandomState = kRandomStart;
}

SharedState& Shared() {
  if (!g_shared) throw std::logic_error("the shared tables have not been created");
  return *g_shared;
}

void UpdateTableAddresses() {
  SharedState& s = Shared();
  s.FrontPageAddress = {&s.FrontPage, 0};
  s.BackPageAddress = {&s.BackPage, 0};
  s.GlowSprite1Address = {&s.GlowSprite1, 0};
  s.GlowSprite2Address = {&s.GlowSprite2, 0};
  s.GlowSprite3Address = {&s.GlowSprite3, 0};
  s.FontSheetAddress = {&s.FontSheet, 0};
  s.FractalRowBufferAddress = {&s.FractalRowBuffer, 0};
}

float Rnd() {
  std::uint64_t& x = Shared().RandomState;
  x = x * 6364136223846793005ULL + 1442695040888963407ULL;
  // The top 24 bits fill a float's mantissa exactly: 0 <= value < 1.
  return static_cast<float>(x >> 40) * (1.0f / 16777216.0f);
}
