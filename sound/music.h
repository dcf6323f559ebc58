// SPDX-License-Identifier: MIT
#pragma once
// Module playback control: start a piece, fade it out, stop it.
#include <cstdint>
#include <string>
#include <string_view>

#include "sound/engine.h"

struct MusicState {
  ModuleHeaderRecord ModuleHeader{};
};
MusicState& Music();
void ResetMusic();

// Loads and starts a module at volume 63 with as many channels as it uses;
// a load error ends the program with its message. Only while nothing is loaded.
void PlayModule(std::string_view file_name, std::int16_t output_setting);
// Volume 62 down to 0, one retrace each. The music keeps playing.
void FadeMusicOut();
// StopMusic, StopOutput, FreeModule: ends the piece before the next one.
void StopSequence();
// Channel-table bytes that are not 255, wherever they stand.
int CountChannels(const ModuleHeaderRecord& header);
// The line PlayModule prints for a LoadModule error code.
std::string LoadErrorMessage(std::int16_t code);
