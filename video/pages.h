// SPDX-License-Identifier: MIT
#pragma once
// Off-screen pages and the ten pixel primitives all drawing goes through.
// A page is a 320x200 picture of palette indices, byte (x, y) at offset
// 320 * y + x of its space; offsets wrap inside the space. No primitive clips.
#include <cstdint>

#include "platform/memory.h"

using pc::Address;

constexpr int kPageBytes = 64000;
constexpr int kRowBytes = 320;

// Copies and clears move 4-byte units in ascending address order, so a copy
// onto a lower offset of the same space reads every byte before writing it.
void CopyPage(Address source, Address destination);
void CopyDwords(Address source, Address destination, std::uint16_t count);
void ClearPage(Address page);
// Clears 4 * (n / 2) bytes: n counts 16-bit words.
void ClearDwords(Address page, std::uint16_t n);

// Each destination byte becomes the sum of its four neighbours above, left,
// right and below, shifted right by 2, minus 1 unless that is 0. The show
// always blurs one page into another; on one page the bytes are read and
// written one at a time in ascending order, so later bytes see earlier ones
// already blurred.
void BlurPage(Address source, Address destination);
// The same for the first 2 * n bytes (n counts 16-bit words, 1..32767).
void BlurRows(Address source, Address destination, std::uint16_t n);

std::int16_t ShiftLeft(std::int16_t value, std::int16_t count);
void PokeByte(Address address, std::int16_t value);
// Rows min(y1, y2) up to but not including max(y1, y2) in column x.
void VLine(Address page, std::int16_t x, std::int16_t y1, std::int16_t y2, std::int16_t colour);
// Copies a w x h source rectangle (w bytes a row, no gaps) to (x, y) of the
// page, skipping source bytes of 0.
void BlitMasked(Address destination, Address source, std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h);
