#pragma once
// The whole state of the PC we provide, in one struct with one instance, so a
// test can boot a fresh machine. Only platform/ and the hosts touch it.
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <vector>

#include "platform/dos_files.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/vga.h"

namespace pc {

struct OpenFile {
  std::vector<std::uint8_t> bytes;
  std::size_t position = 0;
};

struct Machine {
  Host* host = nullptr;
  std::ostream* out = nullptr;
  std::ostream* err = nullptr;

  VideoMode mode = VideoMode::Text;
  Space video;  // segment 0xA000
  Dac dac;
  TextScreen text;

  KeyQueue keys;
  int empty_key_polls = 0;  // empty reads in a row at last_key_poll_time
  Ticks last_key_poll_time = -1;
  Ticks last_retrace_poll = -1;  // time of the last read of the retrace bit; -1 before any

  std::filesystem::path directory;
  std::map<DosHandle, OpenFile> files;
  DosHandle next_handle = 5;  // 0..4 are DOS's standard handles

  std::vector<std::function<void()>> exit_handlers;
};

// Boots a fresh machine on `host`: text mode with its default palette, an
// empty keyboard queue, `directory` as the current directory.
void BootMachine(Host& host, const std::filesystem::path& directory, std::ostream& out,
                 std::ostream& err);
Machine& TheMachine();

// The default palettes a mode switch loads.
std::array<std::uint8_t, 768> DefaultTextPalette();
std::array<std::uint8_t, 768> DefaultGraphicsPalette();

}  // namespace pc
