// SPDX-License-Identifier: MIT
#pragma once
// A fresh headless PC for each test: its own temporary current directory,
// captured standard output and error, and a key script.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/sound_engine/engine_state.h"
#include "sequence/demo_main.h"
#include "tables/shared_state.h"
#include "video/palette.h"

// Gives each test a simulated PC in a known state. SetUp boots with an empty key script, and a
// test that needs keys calls Boot again. That replaces the host, empties the captured streams and
// resets the show and engine state, but keeps the directory and its files. TearDown deletes the
// directory afterwards.
class TestMachine : public ::testing::Test {
 protected:
  void SetUp() override { Boot({}); }
  void TearDown() override {
    // The error code overload reports a failed removal in ec instead of throwing out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(directory_, ec);
  }

  // Boots afresh with the given key script (text in the key-script format).
  void Boot(const std::string& key_script) {
    // Only a test's first Boot makes the directory, so files written before a later Boot survive
    // it. The process id keeps test processes running at once apart.
    if (directory_.empty()) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      directory_ = std::filesystem::temp_directory_path() / ("xmas-" + std::string(info->test_suite_name()) + "-" +
                                                             info->name() + "-" + std::to_string(::getpid()));
      std::filesystem::remove_all(directory_);
      std::filesystem::create_directories(directory_);
    }
    host_ = std::make_unique<pc::HeadlessHost>(pc::ParseKeyScript(key_script));
    out_.str("");
    err_.str("");
    pc::BootMachine(*host_, directory_, out_, err_);
    // Neither reset takes the host or machine: this state lives outside the fixture and would
    // otherwise carry over from the previous boot.
    ResetShowState();
    engine::ResetEngine();
  }

  void WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream f(directory_ / name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  void WriteFile(const std::string& name, const std::string& text) {
    WriteFile(name, std::vector<std::uint8_t>(text.begin(), text.end()));
  }

  pc::Ticks Now() { return host_->Now(); }
  std::int64_t Retraces() { return host_->Now() / pc::kTicksPerRetrace; }

  std::filesystem::path directory_;
  std::unique_ptr<pc::HeadlessHost> host_;
  std::ostringstream out_, err_;
};
