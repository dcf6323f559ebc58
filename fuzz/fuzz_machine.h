// SPDX-License-Identifier: MIT
#pragma once
// A headless PC for fuzz targets: booted afresh for every input in a private
// temporary directory, where the input is written as a file for the reader.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>

#include "platform/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "sequence/demo_main.h"
#include "tables/shared_state.h"
#include "video/palette.h"

namespace fuzz {

// The run's own folder for its inputs, gone when the run ends; libFuzzer
// keeps any input that failed itself.
struct ScratchDirectory {
  std::filesystem::path path = std::filesystem::temp_directory_path() / ("xmas-fuzz-" + std::to_string(::getpid()));
  ScratchDirectory() { std::filesystem::create_directories(path); }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

inline const std::filesystem::path& Directory() {
  static const ScratchDirectory directory;
  return directory.path;
}

// Writes the input as a file of the directory. A stream's writes go on after
// an interrupting signal (libFuzzer's timeout alarm), which a file copy's do
// not; a harness that cannot write its input stops loudly.
inline void WriteInput(const std::string& file_name, const std::uint8_t* data, std::size_t size) {
  std::ofstream f(Directory() / file_name, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  f.close();
  if (!f) {
    std::fprintf(stderr, "fuzz harness: cannot write %s\n", file_name.c_str());
    std::abort();
  }
}

// Boots a machine, writes `data` under each of `file_names` and runs `body`
// as a program, so fatal reports end it as they would end the demo. A
// program fault (a range check or any other unexpected failure) is a finding,
// as a crash is: it ends the run with its report.
inline int RunOnFiles(std::initializer_list<std::string> file_names, const std::uint8_t* data, std::size_t size,
                      const std::function<void()>& body) {
  for (const std::string& name : file_names) WriteInput(name, data, size);
  static pc::HeadlessHost* host = nullptr;
  delete host;
  host = new pc::HeadlessHost();
  static std::ostringstream out, err;
  out.str("");
  err.str("");
  pc::BootMachine(*host, Directory(), out, err);
  ResetShowState();
  const int code = pc::RunProgram(body);
  for (const pc::RunError fault : {pc::RunError::RangeCheck, pc::RunError::RuntimeFault}) {
    if (err.str().find(pc::RunErrorText(fault)) != std::string::npos) {
      std::fprintf(stderr, "program fault:\n%s", err.str().c_str());
      std::abort();
    }
  }
  return code;
}

inline int RunOnFile(const std::string& file_name, const std::uint8_t* data, std::size_t size,
                     const std::function<void()>& body) {
  return RunOnFiles({file_name}, data, size, body);
}

}  // namespace fuzz
