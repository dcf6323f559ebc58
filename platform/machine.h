// SPDX-License-Identifier: MIT
#pragma once
// The whole state of the PC we provide, in one struct with one instance, so a
// test can boot a fresh machine. Only platform/ and the hosts touch it.
#include <algorithm>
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

// An open DOS file: the operating system's descriptor, read where and when
// the demo asks, never the whole file at once. A small window of the file
// serves the byte-by-byte readers without a system call per byte.
class OpenFile {
 public:
  OpenFile(int descriptor, std::uint32_t size) : descriptor_(descriptor), size_(size) {}
  OpenFile(OpenFile&& other) noexcept;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  OpenFile& operator=(OpenFile&&) = delete;
  ~OpenFile();

  std::uint32_t Size() const { return size_; }
  std::uint32_t Position() const { return position_; }
  void Seek(std::uint32_t position) { position_ = std::min(position, size_); }
  // Reads up to buffer.size() bytes at the position and moves past them.
  std::size_t Read(std::span<std::uint8_t> buffer);
  // The byte at the position, or nullopt at the end; `Next` moves past it.
  std::optional<std::uint8_t> Peek();
  std::optional<std::uint8_t> Next();

 private:
  std::size_t ReadAt(std::uint64_t at, std::span<std::uint8_t> buffer) const;

  int descriptor_;
  std::uint32_t size_;
  std::uint32_t position_ = 0;
  std::vector<std::uint8_t> window_;
  std::uint32_t window_start_ = 0;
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
  Ticks last_retrace_poll = -1;  // time of the last read of the retrace bit; -1 before any

  std::filesystem::path directory;
  std::map<DosHandle, OpenFile> files;
  DosHandle next_handle = 5;  // 0..4 are DOS's standard handles

  std::vector<std::function<void()>> exit_handlers;
};

// Boots a fresh machine on `host`: text mode with its default palette, an
// empty keyboard queue, `directory` as the current directory.
void BootMachine(Host& host, const std::filesystem::path& directory, std::ostream& out, std::ostream& err);
Machine& TheMachine();

// The default palettes a mode switch loads.
std::array<std::uint8_t, 768> DefaultTextPalette();
std::array<std::uint8_t, 768> DefaultGraphicsPalette();

}  // namespace pc
