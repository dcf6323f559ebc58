// SPDX-License-Identifier: MIT
#pragma once
// One frame of the escape-time fractal of z -> z^2 + c in 32-bit fixed point.
#include <cstdint>

#include "platform/memory.h"

void RenderFractal(pc::Address page, pc::Address row_buffer, std::int16_t a, std::int16_t b);
