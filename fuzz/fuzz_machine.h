#pragma once
// A headless PC for fuzz targets: booted afresh for every input in a private
// temporary directory, where the input is written as a file for the reader.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "sequence/shared_state.h"
#include "video/palette.h"

namespace fuzz {

inline const std::filesystem::path& Directory() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("xmas-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

// Boots a machine, writes `data` as `file_name` and runs `body` as a program,
// so fatal reports end it as they would end the demo.
inline int RunOnFile(const std::string& file_name, const std::uint8_t* data, std::size_t size,
                     const std::function<void()>& body) {
  {
    std::ofstream f(Directory() / file_name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  static pc::HeadlessHost* host = nullptr;
  delete host;
  host = new pc::HeadlessHost();
  static std::ostringstream out, err;
  out.str("");
  err.str("");
  pc::BootMachine(*host, Directory(), out, err);
  CreateSharedState();
  UpdateTableAddresses();
  ResetSavedPalette();
  return pc::RunProgram(body);
}

}  // namespace fuzz
