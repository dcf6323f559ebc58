// SPDX-License-Identifier: MIT
#pragma once
// Lyric files: records of an order-list position P, a pattern row R and the
// words sung there, one record a line, fields separated by commas:
//   P, R, text            or    P, R, "text, with commas"
#include <cstdint>
#include <string_view>

// Empties Lyrics, then reads every record of the file into Lyrics(P, R);
// last_lyric_order becomes the highest position stored (0 when none). A
// record with P outside 0..12 or R outside 0..63 is skipped. A missing file
// ends with "File not found", a file with no record or one that ends inside a
// record with "Input past end of file".
void ReadLyricFile(std::string_view file_name, std::int16_t& last_lyric_order);

// Sets all 13 x 64 entries of Lyrics to "".
void ClearLyrics();
