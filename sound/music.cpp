// SPDX-License-Identifier: MIT
// Playing a module: loading it through the engine, its errors, fade and stop.
#include "sound/music.h"

#include <algorithm>
#include <array>

#include "platform/dos_files.h"
#include "platform/program.h"
#include "platform/vga.h"
#include "video/palette.h"

namespace {

MusicState g_music;

constexpr std::uint8_t kUnusedChannel = 255;
constexpr std::uint8_t kFullVolume = 63;

struct LoadError {
  std::int16_t code;
  const char* text;
};

constexpr std::array<LoadError, 6> kLoadErrors = {{
    {1, "Module is corrupt"},
    {2, "Could not autodetect module type"},
    {3, "Bad format ID"},
    {4, "Out of memory"},
    {5, "Cannot unpack samples"},
    {6, "AdLib samples not supported"},
}};

}  // namespace

MusicState& Music() { return g_music; }
void ResetMusic() { g_music = {}; }

std::string LoadErrorMessage(std::int16_t code) {
  for (const LoadError& e : kLoadErrors)
    if (e.code == code) return e.text;
  return "Unknown Load Error:" + std::string(code >= 0 ? " " : "") + std::to_string(code);
}

int CountChannels(const ModuleHeaderRecord& header) {
  const auto table = header.begin() + kChannelTableStart;
  return static_cast<int>(kChannelTableSize - std::count(table, table + kChannelTableSize, kUnusedChannel));
}

// The module file is opened read-only: a read-write open would create an
// empty file in the user's directory when the module is missing. A missing
// module is the standard "File not found" report instead.
void PlayModule(std::string_view file_name, std::int16_t output_setting) {
  const std::int16_t ems = EmsPresent() != 0 ? 1 : 0;
  const pc::DosHandle file = pc::OpenDosFileOrFail(file_name);
  std::int16_t flags = ems;
  LoadModule(file, 0, flags, Music().ModuleHeader);
  if (flags != 0) {
    pc::PrintErrorLine(LoadErrorMessage(flags));
    pc::EndProgram(1);
  }
  const int channels = CountChannels(Music().ModuleHeader);
  pc::CloseDosFile(file);
  StartOutput(static_cast<std::uint8_t>(channels), static_cast<std::uint8_t>(output_setting));
  StartMusic();
  SetMusicVolume(kFullVolume);
}

void FadeMusicOut() {
  for (int volume = kFullVolume - 1; volume >= 0; --volume) {
    SetMusicVolume(static_cast<std::uint8_t>(volume));
    WaitVerticalRetrace();
  }
}

void StopSequence() {
  StopMusic();
  StopOutput();
  FreeModule();
}
