// SPDX-License-Identifier: MIT
// The sound engine: the driver file, module loading codes, and playback.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "platform/program.h"
#include "platform/sound_engine/driver_record.h"
#include "platform/sound_engine/engine_state.h"
#include "platform/sound_engine/gdm_check.h"
#include "sound/engine.h"
#include "sound_engine_fixtures.h"
#include "test_machine.h"

namespace {

using sound_fixtures::kTiming;

// The key must be in the table: for an unknown key find_if returns end(), which may not be
// dereferenced. The reference points into the table itself, so it stays valid after the call.
const engine::OutputDevice& DeviceForKey(char key) {
  return *std::find_if(engine::kOutputDevices.begin(), engine::kOutputDevices.end(),
                       [key](const engine::OutputDevice& d) { return d.key == key; });
}

// Fixture that drives the engine through its public calls and records the result. Play does the
// whole start in order, RunRetraces moves the clock on, and the sink set by Listen collects the
// samples in heard_ and their format in format_. Tests then compare those, or the reported order
// and row, with values worked out on their own.
class SoundEngine : public TestMachine {
 protected:
  // The base class goes first, because Listen needs the host and the directory to write into. A
  // test that boots again and wants to hear the output has to call Listen again.
  void SetUp() override {
    TestMachine::SetUp();
    Listen();
  }

  // Writes the driver file and keeps what the host's output hears.
  void Listen() {
    WriteFile("DRIVER.MSE", engine::DriverFile());
    heard_.clear();
    // The samples are interleaved, so 100 stereo frames add 200 values to heard_. format_ is
    // filled in here and nowhere else by the host, so it says nothing about a newly opened device
    // until the first samples arrive.
    host_->HeadlessAudioOutput().sink = [this](const std::int16_t* s, std::size_t frames, const pc::AudioFormat& f) {
      format_ = f;
      heard_.insert(heard_.end(), s, s + frames * static_cast<std::size_t>(f.channels));
    };
  }

  // The port, IRQ and DMA arguments are references, so they need variables even though their
  // values are dropped here. The result is the driver's code, 0 for success.
  std::int16_t Load(std::int32_t offset, std::uint8_t rate = 44) {
    std::int16_t port = -1;
    std::uint8_t irq = 255, dma = 255;
    return LoadDriver("DRIVER.MSE", offset, rate, 4096, port, irq, dma);
  }

  std::int16_t LoadBytes(const std::vector<std::uint8_t>& bytes, std::int32_t offset = 0) {
    WriteFile("TEST.GDM", bytes);
    const pc::DosHandle h = pc::OpenDosFileOrFail("TEST.GDM");
    // flags goes in as 1 and comes back as the result code, 0 for a loaded module. The handle is
    // closed right after the load, so playback can't depend on the file being open.
    std::int16_t flags = 1;
    LoadModule(h, offset, flags, header_);
    pc::CloseDosFile(h);
    return flags;
  }

  void Play(const gdm::Module& m, char device_key = '5') { Play(gdm::Write(m), device_key); }
  // The driver is loaded before the module, and output is started before the music. A failed
  // ASSERT leaves just this function, not the test that called it. heard_ is cleared last, so that
  // what it holds afterwards belongs to this module.
  void Play(const std::vector<std::uint8_t>& module_file, char device_key) {
    ASSERT_EQ(Load(static_cast<std::int32_t>(DeviceForKey(device_key).offset)), 0);
    ASSERT_EQ(LoadBytes(module_file), 0);
    StartOutput(4, 1);
    StartMusic();
    SetMusicVolume(63);
    heard_.clear();
  }

  // The target is a retrace boundary counted from the start of the clock, not a span from now.
  // With 10 retraces done, n = 5 sleeps until boundary 15, even if the clock stands somewhere
  // between two boundaries.
  void RunRetraces(int n) { host_->SleepUntil((Retraces() + n) * pc::kTicksPerRetrace); }

  ModuleHeaderRecord header_{};
  std::vector<std::int16_t> heard_;
  pc::AudioFormat format_;
};

// ---- driver file ----------------------------------------------------------

TEST_F(SoundEngine, TheBuiltDriverFileHoldsEveryDeviceAtItsKeysOffset) {
  std::ifstream in(std::string(XMAS_RUN_DIR) + "/DRIVER.MSE", std::ios::binary);
  const std::vector<std::uint8_t> built{std::istreambuf_iterator<char>(in), {}};
  // This has to be an ASSERT: the slices below take their offsets from the device table and are in
  // range because the built file equals the generated one.
  ASSERT_EQ(built, engine::DriverFile());
  for (const auto& d : engine::kOutputDevices) {
    const auto record = std::span(built).subspan(d.offset).first<engine::kDriverRecordSize>();
    ASSERT_TRUE(engine::HasDriverId(record)) << d.key;
    const engine::DriverSettings s = engine::DecodeDriverRecord(record);
    EXPECT_EQ(s.key, d.key);
    EXPECT_EQ(s.name, d.name);
    EXPECT_EQ(s.rate, d.rate);
    EXPECT_EQ(s.silent, d.silent);
    EXPECT_TRUE(engine::PlayableSettings(s)) << d.key;
  }
}

TEST_F(SoundEngine, LoadDriverCodes) {
  auto file = engine::DriverFile();
  auto unplayable = file;
  unplayable[DeviceForKey('2').offset + 13] = 3;  // three channels
  auto cut = file;
  // Twenty bytes of the record remain, so its start is found but the rest can't be read. That
  // gives 11, whereas an offset with no record at all, even one past the end or below zero, gives
  // 10.
  cut.resize(DeviceForKey('3').offset + 20);  // the last record, cut short
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::int32_t offset;
    std::int16_t code;
  };
  const std::vector<Case> cases = {
      {"first record", file, 0, 0},
      {"between records", file, 100, 10},
      {"one byte into a record", file, 1, 10},
      {"past the end", file, 70000, 10},
      {"negative offset", file, -5, 10},
      {"short record", cut, static_cast<std::int32_t>(DeviceForKey('3').offset), 11},
      {"settings no output can play", unplayable, static_cast<std::int32_t>(DeviceForKey('2').offset), 6},
  };
  for (const Case& c : cases) {
    WriteFile("DRIVER.MSE", c.bytes);
    EXPECT_EQ(Load(c.offset), c.code) << c.what;
  }
  // The missing file is tried after the loop, because each case in it writes DRIVER.MSE again.
  std::filesystem::remove(directory_ / "DRIVER.MSE");
  EXPECT_EQ(Load(0), 42) << "missing file";
}

TEST_F(SoundEngine, ADeviceThatCannotBeOpenedDoesNotRespond) {
  host_->HeadlessAudioOutput().available = false;
  EXPECT_EQ(Load(0), 6);
  // The silent device needs no sound output at all.
  EXPECT_EQ(Load(static_cast<std::int32_t>(DeviceForKey('6').offset)), 0);
}

TEST_F(SoundEngine, EachDeviceOpensItsFormat) {
  for (const auto& d : engine::kOutputDevices) {
    // Clearing the format keeps the values of the device before from passing for those of this
    // one.
    format_ = {};
    heard_.clear();
    ASSERT_EQ(Load(static_cast<std::int32_t>(d.offset)), 0) << d.key;
    // One retrace has to pass before the format can be checked, since it arrives together with the
    // first samples.
    RunRetraces(1);
    EXPECT_EQ(host_->HeadlessAudioOutput().IsOpen(), !d.silent) << d.key;
    if (d.silent) continue;
    EXPECT_EQ(format_.rate, d.rate) << d.key;
    EXPECT_EQ(format_.channels, d.channels) << d.key;
    EXPECT_EQ(format_.bits, d.bits) << d.key;
    EXPECT_EQ(format_.buffer_frames, 4096) << d.key;
  }
  // A rate setting below the device's rate lowers it.
  ASSERT_EQ(Load(0, 22), 0);
  RunRetraces(1);
  EXPECT_EQ(format_.rate, 22050);
}

TEST_F(SoundEngine, TheExitHandlerClosesTheDevice) {
  EXPECT_EQ(pc::RunProgram([this] {
              ASSERT_EQ(Load(0), 0);
              // Checked while the program still runs, so that the closed device found afterwards
              // can be put down to the program's end.
              ASSERT_TRUE(host_->HeadlessAudioOutput().IsOpen());
              pc::EndProgram(0);
            }),
            0);
  EXPECT_FALSE(host_->HeadlessAudioOutput().IsOpen());
}

// ---- modules --------------------------------------------------------------

std::vector<std::uint8_t> Broken(const std::function<void(std::vector<std::uint8_t>&)>& change) {
  auto bytes = gdm::Write(sound_fixtures::TimingModule());
  change(bytes);
  return bytes;
}

TEST_F(SoundEngine, LoadModuleCodes) {
  using V = std::vector<std::uint8_t>&;
  const auto good = gdm::Write(sound_fixtures::TimingModule());
  // The offsets are read from the module's own header, so the cases below change the real pattern
  // and sample data wherever the writer put them.
  const std::size_t patterns = gdm::ReadU32(good, gdm::field::kPatternOffset);
  const std::size_t samples = gdm::ReadU32(good, gdm::field::kSampleHeaderOffset);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::int16_t code;
  };
  // The expected codes fall into groups. A file without the first identification gives 2, a wrong
  // second identification or version 3, a compressed sample 5, and the other damage 1, including
  // modules that the player refuses. Bytes after the module's end do no harm until the file passes
  // kLargestModule.
  const std::vector<Case> cases = {
      {"a good module", good, 0},
      {"an empty file", {}, 2},
      {"three bytes", {'G', 'D', 'M'}, 2},
      {"wrong first identification", Broken([](V b) { b[3] = 0xFF; }), 2},
      {"wrong second identification", Broken([](V b) { b[gdm::field::kMagic2] = 'X'; }), 3},
      {"version 1.1", Broken([](V b) { b[gdm::field::kVersionMinor] = 1; }), 3},
      {"version 2.0", Broken([](V b) { b[gdm::field::kVersionMajor] = 2; }), 3},
      {"truncated header", Broken([](V b) { b.resize(100); }), 1},
      {"header only", Broken([](V b) { b.resize(157); }), 1},
      {"truncated patterns", Broken([&](V b) { b.resize(patterns + 40); }), 1},
      {"last byte missing", Broken([](V b) { b.pop_back(); }), 1},
      {"order list past the end", Broken([&](V b) { gdm::PutU32(b, gdm::field::kOrderOffset, b.size() - 1); }), 1},
      {"sample data past the end", Broken([](V b) { gdm::PutU32(b, gdm::field::kSampleDataOffset, 0xFFFFFFF0u); }), 1},
      {"more samples than headers", Broken([](V b) { b[gdm::field::kLastSample] = 200; }), 1},
      {"a pattern longer than the file", Broken([&](V b) { gdm::PutU16(b, patterns, 0xFFFF); }), 1},
      {"a pattern length below its prefix", Broken([&](V b) { gdm::PutU16(b, patterns, 1); }), 1},
      {"an event cut by its pattern's end", Broken([&](V b) {
         // The length counts its own two-byte prefix, so 4 leaves two bytes, too few for the event
         // that 0x60 begins.
         gdm::PutU16(b, patterns, 4);
         b[patterns + 2] = 0x60;
       }),
       1},
      {"message past the end", Broken([](V b) {
         // With the offset equal to the file size, even the first of the ten message bytes lies
         // outside.
         gdm::PutU32(b, gdm::field::kMessageLength, 10);
         gdm::PutU32(b, gdm::field::kMessageOffset, b.size());
       }),
       1},
      {"compressed sample",
       Broken([&](V b) { b[samples + gdm::field::kSampleFlags] |= gdm::sample_flag::kCompressed; }), 5},
      {"bad end-of-text bytes", Broken([](V b) { b[gdm::field::kEndOfText] = ' '; }), 1},
      {"every channel unused (refused by the player)",
       Broken([](V b) { std::fill_n(b.begin() + gdm::field::kPanMap, 32, 255); }), 1},
      {"original format 0 (refused by the player)", Broken([](V b) { gdm::PutU16(b, gdm::field::kOriginalFormat, 0); }),
       1},
      {"padded to the largest module", Broken([](V b) { b.resize(engine::kLargestModule); }), 0},
      {"one byte larger than that", Broken([](V b) { b.resize(engine::kLargestModule + 1); }), 1},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadBytes(c.bytes), c.code) << c.what;
}

TEST_F(SoundEngine, LoadModuleFillsTheHeaderRecordFromTheGivenOffset) {
  auto bytes = gdm::Write(sound_fixtures::TimingModule());
  // The module sits behind 300 bytes of filler, so a loader that ignored the offset would find
  // 0xAA instead of the identification.
  std::vector<std::uint8_t> file(300 + bytes.size(), 0xAA);
  std::copy(bytes.begin(), bytes.end(), file.begin() + 300);
  // The record is filled with 0x55 beforehand so that bytes the load leaves alone would show. The
  // file's header takes bytes 0 to 156; byte 157 must then read 0.
  header_.fill(0x55);
  ASSERT_EQ(LoadBytes(file, 300), 0);
  EXPECT_TRUE(std::equal(header_.begin(), header_.begin() + 157, bytes.begin()));
  EXPECT_EQ(header_[157], 0);
  // The module gives pans 4, 11, 8, 8. Channel 1 therefore has 11, and channel 4, the first one
  // without a pan, has 255 for unused.
  EXPECT_EQ(header_[kChannelTableStart + 1], 11);
  EXPECT_EQ(header_[kChannelTableStart + 4], 255);
  // One byte too far misses the start of the identification, and an offset past the end finds
  // nothing to read; both count as a missing identification.
  EXPECT_EQ(LoadBytes(file, 301), 2);
  EXPECT_EQ(LoadBytes(file, 100000), 2);
  EXPECT_EQ(EmsPresent(), 0);
}

// ---- playback -------------------------------------------------------------

// The row that frame f lies in, counting rows from the start over loops.
struct Expected {
  int order;
  int row;
};

// Walks through the orders, adding up the length of each 64-row pattern until the frame falls
// inside one. With speed 3 at 150 BPM a row lasts 3 * 44100 * 5 / 300 = 2205 frames and the
// pattern 141120, so frame 141119 is order 0, row 63, and frame 141120 is order 1, row 0. After
// the last order it goes round to the first.
Expected PositionAtFrame(std::uint64_t frame, int rate) {
  std::uint64_t start = 0;
  for (int order = 0;; order = (order + 1) % static_cast<int>(kTiming.size())) {
    // Ticks last 2.5/BPM s; at 44.1 kHz and these tempos a whole number of frames.
    const std::uint64_t row_frames = static_cast<std::uint64_t>(kTiming[order].speed) * rate * 5 /
                                     (2 * static_cast<std::uint64_t>(kTiming[order].bpm));
    if (frame < start + 64 * row_frames) return {order, static_cast<int>((frame - start) / row_frames)};
    start += 64 * row_frames;
  }
}

// The position heard once `played` frames are: the music is read in whole
// blocks, and a block's position is known where it ends.
Expected HeardAfter(std::uint64_t played, int rate) {
  // Integer division drops the unfinished block, so this is the end of the last block heard in
  // full.
  const std::uint64_t block_end = played / engine::Block::kFrames * engine::Block::kFrames;
  // The frame at block_end already belongs to the next block, hence the - 1. Before the first full
  // block there is no such frame, and the unsigned subtraction would wrap, so that case gives the
  // start position.
  return block_end == 0 ? Expected{0, 0} : PositionAtFrame(block_end - 1, rate);
}

TEST_F(SoundEngine, PositionFollowsSpeedAndTempoExactlyAndAgainAfterTheLoop) {
  Play(sound_fixtures::TimingModule());
  // The three patterns last 64 * (2205 + 4410 + 3528) frames: 14.7 s. Run 20 s.
  const int rate = 44100;
  const pc::Ticks start = Now();
  int loops_seen = 0;
  int mismatches = 0;
  Expected last{0, 0};
  for (int i = 1; i <= 20 * 70; ++i) {
    host_->SleepUntil(start + static_cast<pc::Ticks>(i) * pc::kTicksPerRetrace);
    // The frames due after i retraces, rounded down. It is worked out from i each time and not
    // added up, so rounding can't build up over the 1400 retraces.
    const auto played = static_cast<std::uint64_t>(i) * pc::kTicksPerRetrace * rate / pc::kTicksPerSecond;
    const Expected want = HeardAfter(played, rate);
    const int order = CurrentOrder(255);
    const int row = CurrentRow();
    if (order != want.order || row != want.row) {
      // The first four mismatches are printed; later ones are just counted.
      if (++mismatches < 5)
        ADD_FAILURE() << "retrace " << i << ": " << order << "/" << row << ", want " << want.order << "/" << want.row;
    }
    // The order falls when the music goes from the last pattern back to the first. One round takes
    // 14.7 s, so a run of 20 s passes that point once.
    if (want.order < last.order) ++loops_seen;
    last = want;
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(loops_seen, 1);
}

// A device that plays each frame a few retraces after the engine rendered
// it, as a real device's buffer does: its played counter lags the pulls.
class LaggingAudio : public pc::AudioOutput {
 public:
  LaggingAudio(pc::HeadlessAudio& inner, std::size_t lag) : inner_(inner), lag_(lag) {}
  bool Open(const pc::AudioFormat& format, pc::AudioPull pull) override {
    // Counts from an earlier stream would otherwise be reported as frames played of the new one.
    pulled_by_retrace_.clear();
    return inner_.Open(format, std::move(pull));
  }
  void Close() override { inner_.Close(); }
  bool IsOpen() const override { return inner_.IsOpen(); }
  // Gives the count recorded lag_ retraces before the latest one. With a lag of 6, six records
  // still give 0, and the seventh gives the first record.
  std::uint64_t FramesPlayed() const override {
    const std::size_t n = pulled_by_retrace_.size();
    return n > lag_ ? pulled_by_retrace_[n - 1 - lag_] : 0;
  }
  // Has to be called once per retrace, because the lag is measured in records; LaggingHost does
  // this from on_retrace.
  void Retrace() { pulled_by_retrace_.push_back(inner_.FramesPlayed()); }

 private:
  pc::HeadlessAudio& inner_;
  std::size_t lag_;
  std::vector<std::uint64_t> pulled_by_retrace_;
};

class LaggingHost : public pc::HeadlessHost {
 public:
  // The inner output belongs to the base class, which is built before audio_, so it can be passed
  // on here. The callback keeps a pointer to this host, so the host has to stay where it is while
  // the machine uses it.
  explicit LaggingHost(std::size_t lag) : audio_(HeadlessAudioOutput(), lag) {
    on_retrace = [this](std::int64_t) { audio_.Retrace(); };
  }
  // The engine gets the lagging output through this, while the samples still come from the inner
  // one.
  pc::AudioOutput& Audio() override { return audio_; }

 private:
  LaggingAudio audio_;
};

// The words follow the music heard, not the music rendered ahead of it.
TEST_F(SoundEngine, PositionFollowsTheFrameBeingHeardNotTheLastRendered) {
  LaggingHost host(6);  // about 3,800 frames, more than a row of any pattern
  // This host takes the place of the fixture's, so the test sleeps on host itself; RunRetraces
  // would move the clock of host_. ResetEngine then clears the engine state left from before.
  pc::BootMachine(host, directory_, out_, err_);
  engine::ResetEngine();
  Play(sound_fixtures::TimingModule());
  int mismatches = 0, changes = 0;
  Expected last{0, 0};
  for (int i = 1; i <= 8 * 70; ++i) {
    host.SleepUntil(static_cast<pc::Ticks>(i) * pc::kTicksPerRetrace);
    const std::uint64_t heard = host.Audio().FramesPlayed();
    // The expected position comes from the frames the device reports as played, not from the
    // clock, which is ahead of them by the lag.
    const Expected want = HeardAfter(heard, 44100);
    const int order = CurrentOrder(255), row = CurrentRow();
    if ((order != want.order || row != want.row) && ++mismatches < 5)
      ADD_FAILURE() << "retrace " << i << ", " << heard << " frames heard: " << order << "/" << row << ", want "
                    << want.order << "/" << want.row;
    // Counts the changes of the expected position, so that the test can't pass on music that
    // stands still.
    changes += want.order != last.order || want.row != last.row;
    last = want;
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(changes, 100);
  Boot({});  // off the host that goes out of scope
}

// However a host slices its pulls, the module is read in the same blocks:
// the same samples and, at the end of every pull, the same heard position.
TEST_F(SoundEngine, EveryPullPatternGivesTheSameSamplesAndPositions) {
  static constexpr std::uint64_t kFrames = 3 * 44100;
  struct Run {
    std::vector<std::int16_t> samples;
    std::vector<std::pair<std::uint64_t, Expected>> heard;  // after each pull: frames played, position
  };
  // `next_end(frames)` gives where the pull after `frames` frames ends.
  // The menu's music: the library's volume ramps and filters over many
  // notes and effects are where other read sizes would show.
  std::ifstream in(std::string(XMAS_RUN_DIR) + "/Mainmenu.gdm", std::ios::binary);
  const std::vector<std::uint8_t> menu{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(menu.empty());
  // Boots, listens and plays from the start for each pattern, so nothing carries over between
  // runs. next_end must return more than it is given, or the loop would not end; the last pull is
  // cut to finish at exactly kFrames.
  const auto play = [&](const std::function<std::uint64_t(std::uint64_t)>& next_end) {
    Boot({});
    Listen();
    Play(menu, '1');  // stereo, the longest interpolation
    Run run;
    for (std::uint64_t frames = 0; frames < kFrames;) {
      frames = std::min(next_end(frames), kFrames);
      // The first tick at which `frames` frames are due.
      host_->SleepUntil((static_cast<pc::Ticks>(frames) * pc::kTicksPerSecond + 44099) / 44100);
      run.heard.push_back({host_->Audio().FramesPlayed(), {CurrentOrder(255), CurrentRow()}});
    }
    run.samples = heard_;
    return run;
  };
  const Run one_by_one = play([](std::uint64_t f) { return f + 1; });
  // One record per frame makes this run a lookup table: the position after n frames is at index n
  // - 1. The comparison below relies on that.
  ASSERT_EQ(one_by_one.heard.size(), kFrames);
  ASSERT_EQ(one_by_one.heard.back().first, kFrames);
  ASSERT_TRUE(std::any_of(one_by_one.samples.begin(), one_by_one.samples.end(), [](std::int16_t s) { return s != 0; }));
  const std::vector<std::uint64_t> odd = {7, 1, 333, 511, 513, 1021, 4099, 2};
  std::size_t pull = 0;
  const struct {
    const char* name;
    std::function<std::uint64_t(std::uint64_t)> next_end;
  } patterns[] = {
      {"odd sizes", [&](std::uint64_t f) { return f + odd[pull++ % odd.size()]; }},
      {"a retrace a pull",
       [](std::uint64_t f) {
         // Frames due by a given retrace, rounded down. The loop after it looks for the first
         // retrace with more than f, so each pull takes at least one frame.
         const auto due = [](pc::Ticks retrace) {
           return static_cast<std::uint64_t>(retrace * pc::kTicksPerRetrace * 44100 / pc::kTicksPerSecond);
         };
         pc::Ticks retrace = 1;
         while (due(retrace) <= f) ++retrace;
         return due(retrace);
       }},
  };
  for (const auto& pattern : patterns) {
    const Run run = play(pattern.next_end);
    EXPECT_TRUE(run.samples == one_by_one.samples) << pattern.name;
    int mismatches = 0;
    for (const auto& [frames, at] : run.heard) {
      // frames is at least 1, as each pull ends after at least one frame, so the index can't wrap.
      const Expected want = one_by_one.heard[frames - 1].second;
      if ((at.order != want.order || at.row != want.row) && ++mismatches < 5)
        ADD_FAILURE() << pattern.name << ", " << frames << " frames: " << at.order << "/" << at.row << ", want "
                      << want.order << "/" << want.row;
    }
    EXPECT_EQ(mismatches, 0) << pattern.name;
  }
}

// Read ahead on a thread of its own or as pulled, the music sounds the same
// through every operation that moves it. Before each operation the reader
// is let run as far ahead as it may, the worst case for one that read what
// the operation would change.
TEST_F(SoundEngine, ReadingAheadChangesNothingHeard) {
  const auto file = [](const char* name) {
    std::ifstream in(std::string(XMAS_RUN_DIR) + "/" + name, std::ios::binary);
    return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  };
  const std::vector<std::uint8_t> menu = file("Mainmenu.gdm"), carol = file("deck.gdm");
  ASSERT_FALSE(menu.empty());
  ASSERT_FALSE(carol.empty());
  // Gives the reader time until it reads no more.
  const auto settle = [] {
    engine::Player& p = engine::Engine().player;
    std::size_t last = SIZE_MAX;
    // The reader counts as settled after three looks in a row, 2 ms apart, that find it idle with
    // an unchanged number of blocks. The lock is needed because the reader changes the same state,
    // and it is released before each sleep so that the reader can go on.
    for (int quiet = 0; quiet < 3;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      std::lock_guard lock(p.mutex);
      quiet = !p.reading && p.blocks.size() == last ? quiet + 1 : 0;
      last = p.blocks.size();
    }
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    int retraces;
  };
  // The steps build on each other: each starts from the state the one before left. A module is
  // replaced both with FreeModule first and by loading straight over it.
  const std::vector<Step> steps = {
      {"the menu starts", [&] { Play(menu, '1'); }, 60},
      {"output stopped", [] { StopOutput(); }, 5},
      {"output again", [] { StartOutput(4, 1); }, 20},
      {"volume down", [] { SetMusicVolume(20); }, 10},
      {"started again", [] { StartMusic(); }, 30},
      {"stopped", [] { StopMusic(); }, 5},
      {"started after a stop", [] { StartMusic(); }, 30},
      {"another module, not started",
       [&] {
         StopMusic();
         FreeModule();
         ASSERT_EQ(LoadBytes(carol), 0);
       },
       10},
      {"the carol starts", [] { StartMusic(); }, 80},
      {"a start and another before anything is heard",
       [&] {
         StopMusic();
         ASSERT_EQ(LoadBytes(carol), 0);
         StartMusic();
         // Lets the reader fill its blocks from the first start, so that the second start has
         // blocks to discard.
         settle();
         StopMusic();
         StartMusic();
       },
       30},
      {"the menu again",
       [&] {
         StopMusic();
         ASSERT_EQ(LoadBytes(menu), 0);
         StartMusic();
       },
       30},
  };
  struct Heard {
    std::vector<std::int16_t> samples;
    std::vector<Expected> positions;  // at every retrace
  };
  const auto run = [&](bool ahead) {
    Boot({});
    Listen();
    // Boot comes before this and would put the setting out of effect if it came after; the first
    // step then opens the device with it.
    host_->HeadlessAudioOutput().music_ahead = ahead;
    Heard heard;
    for (const Step& step : steps) {
      if (ahead) settle();
      step.act();
      for (int i = 0; i < step.retraces; ++i) {
        RunRetraces(1);
        heard.positions.push_back({CurrentOrder(255), CurrentRow()});
      }
    }
    // Output is stopped before the samples are copied, so both runs end at the same point.
    StopOutput();
    heard.samples = heard_;
    return heard;
  };
  const Heard pulled = run(false), ahead = run(true);
  // Guards against two runs that agree because both heard next to nothing.
  ASSERT_GT(pulled.samples.size(), 44100u * 4);
  EXPECT_TRUE(ahead.samples == pulled.samples);
  ASSERT_EQ(ahead.positions.size(), pulled.positions.size());
  for (std::size_t i = 0; i < pulled.positions.size(); ++i) {
    EXPECT_EQ(ahead.positions[i].order, pulled.positions[i].order) << "retrace " << i;
    EXPECT_EQ(ahead.positions[i].row, pulled.positions[i].row) << "retrace " << i;
  }
}

TEST_F(SoundEngine, TheSilentDeviceAdvancesThePositionWithTheClock) {
  Play(sound_fixtures::TimingModule(), '6');
  host_->SleepUntil(Now() + pc::SecondsToTicks(5.0));
  // Counts whole retraces since the boot, so the expected position is the one at the last full
  // retrace.
  const auto played = static_cast<std::uint64_t>(Retraces()) * pc::kTicksPerRetrace * 44100 / pc::kTicksPerSecond;
  const Expected want = HeardAfter(played, 44100);
  EXPECT_EQ(CurrentOrder(255), want.order);
  EXPECT_EQ(CurrentRow(), want.row);
  EXPECT_TRUE(heard_.empty());
}

TEST_F(SoundEngine, VolumeChangesRampWithoutSteps) {
  Play(sound_fixtures::SteadyModule(), '2');  // stereo, no interpolation: a flat level
  RunRetraces(20);
  const std::int16_t level = heard_.back();
  ASSERT_GT(level, 1000);
  const std::size_t at = heard_.size();
  SetMusicVolume(0);
  RunRetraces(5);
  int largest_step = 0;
  // Left and right alternate, so a step of 2 compares a sample with the next one on the same side.
  for (std::size_t i = at; i + 2 < heard_.size(); i += 2)
    largest_step = std::max(largest_step, std::abs(heard_[i + 2] - heard_[i]));
  // A straight ramp over 441 frames changes by level / 441 per frame, and level / 400 leaves room
  // for rounding. For a level of 8820 that is a step of 20 against a limit of 22.
  EXPECT_LE(largest_step, level / 400);  // spread over 441 frames
  EXPECT_EQ(heard_.back(), 0);
  const std::size_t ramp_end = at + 2 * 441;
  // Twenty samples are ten stereo frames before the end of the ramp, where 10/441 of the level is
  // left, at least 22 for a level above 1000.
  EXPECT_NE(heard_[ramp_end - 20], 0);
  EXPECT_EQ(heard_[ramp_end], 0);

  SetMusicVolume(21);
  RunRetraces(5);
  // 21 of 63 is a third of the full volume; the 2 allows for rounding.
  EXPECT_NEAR(heard_.back(), level / 3, 2);
}

// The library reads pan 8 a little right of the middle; the engine centres
// it, from the load and again after the rewind of a second start, and leaves
// a side pan where the file puts it.
TEST_F(SoundEngine, AChannelPannedToTheMiddleIsHeardInTheMiddle) {
  for (const std::uint8_t pan : {8, 4}) {
    auto steady = sound_fixtures::SteadyModule();
    steady.channel_pans = {pan};
    Play(steady, '2');  // stereo, no interpolation: a flat level on each side
    for (const char* start : {"after the load", "after a rewind"}) {
      RunRetraces(20);
      // The last two samples are one stereo frame, left before right.
      const int left = heard_[heard_.size() - 2], right = heard_.back();
      // Without this, silence would pass as centred, since 0 equals 0.
      ASSERT_GT(left, 1000) << start;
      if (pan == 8) {
        EXPECT_EQ(left, right) << start;
      } else {
        EXPECT_GT(left, 2 * right) << start;
      }
      StopMusic();
      StartMusic();
      heard_.clear();
    }
    StopOutput();
    FreeModule();
  }
}

TEST_F(SoundEngine, TheEightBitCardPlaysOnly256Levels) {
  Play(sound_fixtures::TimingModule(), '4');
  RunRetraces(30);
  ASSERT_EQ(format_.bits, 8);
  ASSERT_EQ(format_.channels, 1);
  // Needed because silence would also pass the next check: 0 is a multiple of 256.
  ASSERT_TRUE(std::any_of(heard_.begin(), heard_.end(), [](std::int16_t s) { return s != 0; }));
  // The 8-bit output arrives as 16-bit samples whose low byte is zero, which leaves 65536 / 256 =
  // 256 values.
  EXPECT_TRUE(std::all_of(heard_.begin(), heard_.end(), [](std::int16_t s) { return s % 256 == 0; }));
}

TEST_F(SoundEngine, StopAndFreeSilenceTheOutputAndTheSameRunSoundsTheSame) {
  auto run = [this] {
    Play(sound_fixtures::TimingModule(), '1');
    RunRetraces(100);
    auto audio = heard_;
    StopMusic();
    StopOutput();
    FreeModule();
    heard_.clear();
    RunRetraces(3);
    // Passes with zeros and also with no samples at all, as a stopped output may deliver none.
    EXPECT_TRUE(std::all_of(heard_.begin(), heard_.end(), [](std::int16_t s) { return s == 0; }));
    return audio;
  };
  const auto first = run();
  ASSERT_TRUE(std::any_of(first.begin(), first.end(), [](std::int16_t s) { return s != 0; }));
  // The second run loads the driver and the module again, so a difference would mean that
  // something survived the stop and the free.
  EXPECT_EQ(run(), first);
}

}  // namespace
