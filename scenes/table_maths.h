// SPDX-License-Identifier: MIT
#pragma once
// What the precalculated tables are filled with: the turn as their formulas
// write it, and the rounding of a real value stored into an integer.
#include <cmath>

// Written with these ten digits, slightly less than 2 pi, as the tables were
// first computed with.
constexpr double kTurn = 6.283185307;

// Nearest integer, ties to even (the default rounding mode).
inline double Nearest(double x) { return std::nearbyint(x); }
