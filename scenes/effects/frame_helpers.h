// SPDX-License-Identifier: MIT
#pragma once
// Small pieces that the effects share: 16-bit wrapping, byte runs on a page,
// random draws, the phase-and-step rule, and the fixed-point rotation.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "platform/memory.h"
#include "tables/shared_state.h"

namespace effects {

// The effect area, rows 0..179: 57,600 bytes, 28,800 16-bit words.
constexpr std::uint16_t kEffectAreaWords = 28800;

inline int16 Wrap16(int value) { return static_cast<int16>(value); }

// Applies op(byte, index) to `length` bytes from `at`: through a plain
// pointer (so the loop can vectorise) when the run stays inside the space,
// else byte by byte with the offset wrapping.
template <class Op>
void ForEachPageByte(pc::Address at, int length, Op op) {
  if (at.Contiguous(static_cast<std::size_t>(length))) {
    std::uint8_t* p = at.Pointer();
    for (int i = 0; i < length; ++i) op(p[i], i);
    return;
  }
  for (int i = 0; i < length; ++i) op(at[i], i);
}

// floor(r * n) for the next random r: 0 .. n - 1.
inline int RandomBelow(int n) { return static_cast<int>(std::floor(static_cast<double>(Rnd()) * n)); }

// phase += step; a phase that reaches `limit` restarts at 0 (not at the
// remainder) with the next step read at the advanced cursor.
template <class StepTable>
void AdvancePhase(int16& phase, int16& step, int16& cursor, int limit, const StepTable& steps) {
  phase = Wrap16(phase + step);
  if (phase < limit) return;
  phase = 0;
  cursor = Wrap16((cursor + 1) & 255);
  step = steps(cursor);
}

// (v * t) div 8192 with the product in 32 bits and the quotient truncated
// toward zero. The tables hold at most 8192 in size, so no product overflows.
inline int32 FixedMul(int16 v, int32 t) { return v * t / 8192; }

// The turn about the z axis by angle A, then about the x axis by angle B,
// each result stored as a 16-bit integer.
struct Turn {
  int32 cA, sA, cB, sB;
};
inline Turn TurnAt(int16 a, int16 b) {
  const SharedState& s = Shared();
  return {s.CosTable(a), s.SinTable(a), s.CosTable(b), s.SinTable(b)};
}

struct Turned {
  int16 x1, y1, y2, z2;
};
inline Turned TurnPoint(const Turn& t, int16 x, int16 y, int16 z) {
  Turned r;
  r.x1 = Wrap16(FixedMul(x, t.cA) - FixedMul(y, t.sA));
  r.y1 = Wrap16(FixedMul(x, t.sA) + FixedMul(y, t.cA));
  r.y2 = Wrap16(FixedMul(r.y1, t.cB) - FixedMul(z, t.sB));
  r.z2 = Wrap16(FixedMul(r.y1, t.sB) + FixedMul(z, t.cB));
  return r;
}

}  // namespace effects
