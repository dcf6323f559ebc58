// SPDX-License-Identifier: MIT
#pragma once
// The tables, page buffers and global words that the scenes share. They are
// created once by DemoMain, start at zero, and live until the program ends.
#include <array>
#include <cstdint>
#include <string>

#include "platform/memory.h"
#include "tables/table.h"

using int16 = std::int16_t;
using int32 = std::int32_t;

struct SharedState {
  // Large buffers. Each is given a whole zeroed 64 KiB space, so that reads
  // past the declared table (the blur reads up to offset 65535) stay inside.
  pc::Space FrontPage;  // declared int16 (0..320, 0..101): 65484 bytes
  // The blur reads one page while it writes the other: at the same offset
  // modulo 4 KiB every store would look to the CPU as if it fed the next
  // loads. Half of 4 KiB between them keeps the two streams apart.
  std::array<std::uint8_t, 2048> PageSpacing{};
  pc::Space BackPage;     // the same
  pc::Space GlowSprite1;  // declared int16 (0..1000): 2002 bytes
  pc::Space GlowSprite2;
  pc::Space GlowSprite3;
  pc::Space FontSheet;         // declared int16 (0..20000): 40002 bytes
  pc::Space FractalRowBuffer;  // declared int16 (0..160): 322 bytes

  // Their start addresses, as UpdateTableAddresses publishes them.
  pc::Address FrontPageAddress, BackPageAddress;
  pc::Address GlowSprite1Address, GlowSprite2Address, GlowSprite3Address;
  pc::Address FontSheetAddress, FractalRowBufferAddress;

  // Precomputed and state tables.
  Table<int16, 0, 7, 0, 101, 0, 2> SnowFlakes;
  Table<int16, 0, 320> SnowDepth;
  Table<int16, 0, 320> SnowDepthNext;
  Table<int16, 0, 640> WaveCos;
  Table<int32, 0, 511> CosTable;
  Table<int32, 0, 511> SinTable;
  Table<int16, 0, 255> RandomSpeeds;
  Table<int16, 0, 255> RandomSteps;
  Table<int16, 0, 2047> FireSparkX;
  Table<int16, 0, 1280> SwingX;
  Table<int16, 0, 800> SwingY;
  Table<int16, 0, 8, 0, 1> BoxMotionX;
  Table<int16, 0, 8, 0, 1> BoxMotionY;
  Table<int16, 0, 8> BoxSpeedCursorX;
  Table<int16, 0, 8> BoxSpeedCursorY;
  Table<int16, 1, 13, 0, 2> HookPoints;
  Table<int16, 0, 200, 0, 2> VertexTable;
  Table<int16, 0, 17> LineProgress;
  Table<std::string, 0, 12, 0, 63> Lyrics;

  // Global words of the song scene.
  int16 RandomCursor = 0;
  int16 WaveStep = 0;
  int16 WavePhase = 0;
  int16 PlasmaCursor1 = 0, PlasmaCursor2 = 0, PlasmaCursor3 = 0, PlasmaCursor4 = 0;
  int16 PlasmaPhase1 = 0, PlasmaPhase2 = 0, PlasmaPhase3 = 0, PlasmaPhase4 = 0;
  int16 PlasmaStep1 = 0, PlasmaStep2 = 0, PlasmaStep3 = 0, PlasmaStep4 = 0;
  int16 LineGrowIndex = 0;
  int16 FractalParamA = 0, FractalParamB = 0;

  // The program's one random generator (see Rnd).
  std::uint64_t RandomState = 0;
};

// Creates every shared table, all zero, ending with "Out of memory" when
// there is no room; a second call starts them afresh (tests).
void CreateSharedState();
SharedState& Shared();

// Publishes the start address of each large buffer into its address word.
void UpdateTableAddresses();

// The next value of the program's one random generator: uniform in [0, 1),
// single precision, from a fixed start that is never reseeded.
float Rnd();
