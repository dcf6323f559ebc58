// SPDX-License-Identifier: MIT
// Module playback: the start at full volume, load errors, channels, the fade.
#include "sound/music.h"

#include <algorithm>
#include <functional>

#include "platform/program.h"
#include "platform/sound_engine/driver_record.h"
#include "platform/sound_engine/engine_state.h"
#include "platform/vga.h"
#include "sound/sound_device.h"
#include "sound_engine_fixtures.h"
#include "test_machine.h"

namespace {

// Each test starts with the driver loaded, graphics mode set and a sink on the headless audio
// output, so playback can be checked by position, by gain and by the samples that came out.
class ModulePlayback : public TestMachine {
 protected:
  void SetUp() override {
    TestMachine::SetUp();
    WriteFile("DRIVER.MSE", engine::DriverFile());
    pc::SetVideoMode(pc::VideoMode::Graphics);
    SoundDevice().DriverOffset = 0;
    LoadSoundDriver();
    // A frame holds one sample per channel, so the sink copies frames times channels values: 100
    // stereo frames add 200.
    host_->HeadlessAudioOutput().sink = [this](const std::int16_t* s, std::size_t frames, const pc::AudioFormat& f) {
      heard_.insert(heard_.end(), s, s + frames * static_cast<std::size_t>(f.channels));
    };
  }

  float TargetGain() { return engine::Engine().player.target_gain; }

  // Interleaved samples since SetUp; nothing clears them between steps of a test.
  std::vector<std::int16_t> heard_;
};

std::vector<std::uint8_t> Module() { return gdm::Write(sound_fixtures::TimingModule()); }

// Damages a fresh copy of the valid module, so a case differs from a loadable file only by its own
// change.
std::vector<std::uint8_t> Broken(const std::function<void(std::vector<std::uint8_t>&)>& change) {
  auto bytes = Module();
  change(bytes);
  return bytes;
}

TEST_F(ModulePlayback, PlayModuleStartsTheMusicAtFullVolume) {
  WriteFile("carol.gdm", Module());
  // The file was written in lower case, so this call also needs the name lookup to ignore case.
  PlayModule("CAROL.GDM", 1);
  EXPECT_EQ(TargetGain(), 1.0f);
  EXPECT_EQ(CountChannels(Music().ModuleHeader), 4);
  EXPECT_TRUE(pc::TheMachine().files.empty());  // the file is closed again
  host_->SleepUntil(Now() + pc::SecondsToTicks(1.0));
  EXPECT_EQ(CurrentOrder(255), 0);
  // Rows count from 0, so the twenty rows that fill the second end with row 19.
  EXPECT_EQ(CurrentRow(), 19);  // 1 s at 0.05 s a row
  EXPECT_TRUE(std::any_of(heard_.begin(), heard_.end(), [](std::int16_t s) { return s != 0; }));

  // The stop sequence, then the next piece from its beginning.
  StopSequence();
  PlayModule("carol.gdm", 1);
  EXPECT_EQ(CurrentOrder(255), 0);
  EXPECT_EQ(CurrentRow(), 0);
}

TEST_F(ModulePlayback, ALoadErrorEndsWithItsMessage) {
  using V = std::vector<std::uint8_t>&;
  // Both offsets come from an intact module, so the cuts and patches below land inside the
  // intended section wherever the writer places it.
  const std::size_t patterns = gdm::ReadU32(Module(), gdm::field::kPatternOffset);
  const std::size_t samples = gdm::ReadU32(Module(), gdm::field::kSampleHeaderOffset);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"empty file", {}, "Could not autodetect module type"},
      {"wrong first identification", Broken([](V b) { b[0] = 'X'; }), "Could not autodetect module type"},
      {"wrong second identification", Broken([](V b) { b[gdm::field::kMagic2 + 3] = 'X'; }), "Bad format ID"},
      {"truncated header", Broken([](V b) { b.resize(120); }), "Module is corrupt"},
      {"truncated patterns", Broken([&](V b) { b.resize(patterns + 100); }), "Module is corrupt"},
      {"an offset past the end", Broken([](V b) { gdm::PutU32(b, gdm::field::kPatternOffset, 1u << 20); }),
       "Module is corrupt"},
      {"compressed sample", Broken([&](V b) { b[samples + gdm::field::kSampleFlags] = 0x14; }),
       "Cannot unpack samples"},
  };
  for (const Case& c : cases) {
    // The message is compared whole, so text left by the previous case would fail this one.
    err_.str("");
    WriteFile("bad.gdm", c.bytes);
    EXPECT_EQ(pc::RunProgram([] { PlayModule("bad.gdm", 1); }), 1) << c.what;
    EXPECT_EQ(err_.str(), std::string(c.message) + "\n") << c.what;
    EXPECT_EQ(pc::CurrentVideoMode(), pc::VideoMode::Graphics) << c.what;  // no mode switch
  }
}

TEST_F(ModulePlayback, EveryLoadCodeHasItsMessage) {
  // Codes outside 1 to 6 print their number, with a space before a positive one and the minus sign
  // in its place for a negative one. 300 would show as 44 if the code were cut to a byte.
  const std::vector<std::pair<std::int16_t, std::string>> cases = {
      {1, "Module is corrupt"},      {2, "Could not autodetect module type"},
      {3, "Bad format ID"},          {4, "Out of memory"},
      {5, "Cannot unpack samples"},  {6, "AdLib samples not supported"},
      {7, "Unknown Load Error: 7"},  {300, "Unknown Load Error: 300"},
      {-3, "Unknown Load Error:-3"},
  };
  for (const auto& [code, message] : cases) EXPECT_EQ(LoadErrorMessage(code), message) << code;
}

TEST_F(ModulePlayback, AMissingModuleIsFileNotFoundAndCreatesNothing) {
  // Directory iteration has no fixed order, so the names are sorted before the two listings are
  // compared.
  const auto listing = [this] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(directory_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  };
  const auto before = listing();
  EXPECT_EQ(pc::RunProgram([] { PlayModule("hark.gdm", 1); }), 1);
  // Opening the missing file in a mode that creates it would leave an extra hark.gdm here.
  EXPECT_EQ(listing(), before);
  EXPECT_NE(err_.str().find("File not found"), std::string::npos) << err_.str();
}

TEST_F(ModulePlayback, ChannelCountIsEveryTableByteThatIsNot255) {
  struct Case {
    const char* what;
    std::uint8_t fill;        // every table byte
    std::vector<int> others;  // but these, which hold the other kind
    int count;
  };
  const Case cases[] = {
      {"no 255 at all", 0, {}, 32},
      {"all 255", 255, {}, 0},
      {"used channels with gaps between", 255, {0, 2, 3, 9, 31}, 5},
      {"unused channels inside the table", 8, {1, 5}, 30},
  };
  for (const Case& c : cases) {
    ModuleHeaderRecord header{};
    std::fill_n(header.begin() + kChannelTableStart, kChannelTableSize, c.fill);
    // The listed entries get the opposite kind: 8 in a table of 255, otherwise 255. With fill 8
    // and entries 1 and 5 changed, 32 - 2 leaves 30.
    for (int i : c.others) header[kChannelTableStart + i] = c.fill == 255 ? 8 : 255;
    header[kChannelTableStart - 1] = 255;  // bytes beside the table do not count
    // In the all-255 case, a scan running one byte too far would count this 0 and return 1.
    header[kChannelTableStart + kChannelTableSize] = 0;
    EXPECT_EQ(CountChannels(header), c.count) << c.what;
  }
}

TEST_F(ModulePlayback, FadeMusicOutStepsFrom62To0OneRetraceEach) {
  WriteFile("carol.gdm", Module());
  PlayModule("carol.gdm", 1);
  std::vector<int> volumes;
  // Turns the gain back into its step of 63. Adding a half rounds to nearest, as a product just
  // under 62 would otherwise be cut to 61.
  host_->on_retrace = [&](std::int64_t) { volumes.push_back(static_cast<int>(TargetGain() * 63 + 0.5f)); };
  std::vector<int> expected;
  for (int v = 62; v >= 0; --v) expected.push_back(v);

  // The fade does not start from the current gain: the second pass begins at 0 and still steps
  // through 62 to 0.
  for (int pass = 0; pass < 2; ++pass) {  // the second fades music already silent
    volumes.clear();
    const std::int64_t start = Retraces();
    FadeMusicOut();
    // From 62 down to 0 inclusive is 63 steps, one retrace each.
    EXPECT_EQ(Retraces() - start, 63) << pass;
    EXPECT_EQ(volumes, expected) << pass;
    EXPECT_EQ(TargetGain(), 0.0f);
  }
  // Still playing, silently: the position moves on.
  const int row = CurrentRow();
  host_->SleepUntil(Now() + pc::SecondsToTicks(0.5));
  EXPECT_NE(CurrentRow(), row);
  // Only the newest sample is checked, because heard_ also holds the music from before the fade.
  EXPECT_EQ(heard_.back(), 0);
}

}  // namespace
