// SPDX-License-Identifier: MIT
// The whole show through the real recorder program: device "5", each carol
// (the second one cut short with ESC), then the exit entry. The key script is
// built as the show goes: a run whose script has run out stops where the
// menu waits for a key, and the trace's last line says when that was.
#include <gtest/gtest.h>
#include <sched.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "carol_list.h"
#include "platform/headless/recorder/media_files.h"
#include "scenes/effects/effects.h"

namespace {

namespace fs = std::filesystem;

struct Frame {
  double seconds = 0;
  std::string mode;
  int order = 0, row = 0, effect = -1;
  std::string hash, words;
};

struct Recording {
  int exit_code = -1;
  std::string output;
  std::vector<Frame> frames;
  std::string trace;
};

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class RecordedShow : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("xmas-recorded-show-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // `prefix` goes before the program, as "taskset -c 3 ".
  Recording Record(const std::string& script, const std::string& name, const std::string& extra = "",
                   const std::string& prefix = "") {
    const fs::path keys = dir_ / (name + ".keys");
    std::ofstream(keys) << script;
    const fs::path out = dir_ / name;
    const std::string command = prefix + XMAS_RECORDER + " --keys " + keys.string() + " --out " + out.string() +
                                " --data " XMAS_RUN_DIR " " + extra + " >" + (dir_ / (name + ".log")).string() +
                                " 2>&1";
    Recording run;
    run.exit_code = WEXITSTATUS(std::system(command.c_str()));
    run.output = Slurp(dir_ / (name + ".log"));
    run.trace = Slurp(out / "trace.txt");
    std::istringstream lines(run.trace);
    for (std::string line; std::getline(lines, line);) {
      Frame f;
      std::istringstream fields(line);
      fields >> f.seconds >> f.mode >> f.order >> f.row >> f.effect >> f.hash;
      const auto quote = line.find('"');
      f.words = line.substr(quote + 1, line.size() - quote - 2);
      run.frames.push_back(f);
    }
    return run;
  }

  // Runs the script so far; the show must stop waiting for a key. Returns
  // the time at which it waited.
  double WaitsAt(const std::string& script, const std::string& name) {
    const Recording run = Record(script, name);
    EXPECT_EQ(run.exit_code, 2) << run.output;
    EXPECT_NE(run.output.find("no more keys"), std::string::npos) << run.output;
    return run.frames.empty() ? 0 : run.frames.back().seconds;
  }

  fs::path dir_;
};

std::string Key(double at, const char* name) { return std::to_string(at) + " " + name + "\n"; }

// The words of one carol's lyric file, in file order.
std::vector<std::string> LyricWords(const std::string& file) {
  std::vector<std::string> words;
  std::istringstream lines(Slurp(fs::path(XMAS_RUN_DIR) / file));
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string text = line.substr(line.find(',', line.find(',') + 1) + 1);
    if (!text.empty() && text.front() == '"') text = text.substr(1, text.size() - 2);
    if (!text.empty()) words.push_back(text);
  }
  return words;
}

// The frames of each song scene, in order.
std::vector<std::vector<Frame>> Songs(const std::vector<Frame>& frames) {
  std::vector<std::vector<Frame>> songs;
  bool in_song = false;
  for (const Frame& f : frames) {
    if (f.effect >= 0 && !in_song) songs.emplace_back();
    in_song = f.effect >= 0;
    if (in_song) songs.back().push_back(f);
  }
  return songs;
}

TEST_F(RecordedShow, EveryCarolThenTheCreditsAndTheSameTraceTwice) {
  // Every carol of the menu in turn, the second left with ESC after 40 s,
  // then the exit entry.
  constexpr std::size_t kCutShort = 1;
  std::string script = Key(0.5, "5");
  double waits = WaitsAt(script, "menu");
  for (std::size_t c = 0; c < kCarols.size(); ++c) {
    script += c == 0 ? Key(waits + 0.5, "Enter") : Key(waits + 0.5, "Down") + Key(waits + 0.7, "Enter");
    if (c == kCutShort) script += Key(waits + 40, "Esc");
    waits = WaitsAt(script, kCarols[c].module);
  }
  script += Key(waits + 0.5, "Down") + Key(waits + 0.7, "Enter");

  const Recording show = Record(script, "show");
  ASSERT_EQ(show.exit_code, 0) << show.output;
  EXPECT_NE(show.output.find("Merry Christmas from Quaro!"), std::string::npos);
  // The greeting ends the run on the text screen, faded in: the last frames
  // are text frames that no longer change.
  ASSERT_GE(show.frames.size(), 2u);
  EXPECT_EQ(show.frames.back().mode, "text");
  EXPECT_NE(show.frames[show.frames.size() - 65].hash, show.frames.back().hash);

  const auto songs = Songs(show.frames);
  ASSERT_EQ(songs.size(), kCarols.size());
  for (std::size_t s = 0; s < kCarols.size(); ++s) {
    SCOPED_TRACE(kCarols[s].lyric_file);
    // The words highlighted, in the order the viewer saw them.
    std::vector<std::string> seen;
    for (const Frame& f : songs[s])
      if (!f.words.empty() && (seen.empty() || seen.back() != f.words)) seen.push_back(f.words);
    const auto words = LyricWords(kCarols[s].lyric_file);
    ASSERT_FALSE(seen.empty());
    if (s != kCutShort) {
      // Played to its end: every word, in order (a word repeated in the next
      // row shows as one).
      std::vector<std::string> expected;
      for (const auto& w : words)
        if (expected.empty() || expected.back() != w) expected.push_back(w);
      EXPECT_EQ(seen, expected);
    } else {
      // Cut short by ESC: the words so far, from the start.
      ASSERT_LT(seen.size(), words.size());
      EXPECT_EQ(seen.front(), words.front());
    }
    // Effects change one step at a time, each on a higher order than the
    // last change, and the song shows several of them.
    std::set<int> effects;
    int last_change_order = -1;
    for (std::size_t i = 1; i < songs[s].size(); ++i) {
      effects.insert(songs[s][i].effect);
      if (songs[s][i].effect == songs[s][i - 1].effect) continue;
      EXPECT_EQ(songs[s][i].effect, NextEffect(static_cast<std::int16_t>(songs[s][i - 1].effect)))
          << songs[s][i].seconds;
      EXPECT_GT(songs[s][i].order, last_change_order) << songs[s][i].seconds;
      last_change_order = songs[s][i].order;
    }
    EXPECT_GE(effects.size(), s == kCutShort ? 2u : 4u);
    // Each carol goes on with the effect where the previous one stopped.
    if (s > 0) {
      EXPECT_EQ(songs[s].front().effect, songs[s - 1].back().effect);
    }
  }

  const Recording again = Record(script, "again");
  EXPECT_EQ(again.exit_code, 0);
  EXPECT_TRUE(again.trace == show.trace) << "two runs of one script gave different traces";
}

std::uint32_t LittleEndian(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t v = 0;
  for (int i = size - 1; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return v;
}

// The WAV header's sizes and format as the bytes say, then as an independent
// reader sees them.
void ExpectWavOf16BitStereo(const fs::path& wav) {
  const std::string bytes = Slurp(wav);
  ASSERT_GT(bytes.size(), 44u);
  EXPECT_EQ(bytes.substr(0, 4) + bytes.substr(8, 8) + bytes.substr(36, 4), "RIFFWAVEfmt data");
  EXPECT_EQ(LittleEndian(bytes, 4, 4), bytes.size() - 8);    // RIFF size
  EXPECT_EQ(LittleEndian(bytes, 40, 4), bytes.size() - 44);  // data size
  EXPECT_EQ(LittleEndian(bytes, 20, 2), 1u);                 // PCM
  EXPECT_EQ(LittleEndian(bytes, 22, 2), 2u);                 // channels
  EXPECT_EQ(LittleEndian(bytes, 24, 4), 44100u);
  EXPECT_EQ(LittleEndian(bytes, 28, 4), 44100u * 4);  // bytes per second
  EXPECT_EQ(LittleEndian(bytes, 32, 2), 4u);          // block align
  EXPECT_EQ(LittleEndian(bytes, 34, 2), 16u);         // bits
  const fs::path said = wav.parent_path() / "wave.txt";
  const std::string reader =
      "python3 -c 'import sys, wave; w = wave.open(sys.argv[1]); "
      "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes())' ";
  ASSERT_EQ(std::system((reader + wav.string() + " >" + said.string()).c_str()), 0);
  EXPECT_EQ(Slurp(said), "2 2 44100 " + std::to_string((bytes.size() - 44) / 4) + "\n");
}

// The first processor this process may run on.
int AProcessorOfOurs() {
  cpu_set_t usable;
  if (sched_getaffinity(0, sizeof usable, &usable) != 0) return 0;
  int cpu = 0;
  while (!CPU_ISSET(cpu, &usable)) ++cpu;
  return cpu;
}

// The second recording runs on one processor, where the pictures are
// converted by one thread and not two: the files are the same.
TEST_F(RecordedShow, TwoRecordingsAreByteIdentical) {
  const std::string script = Key(0.5, "5") + Key(9, "Enter") + Key(40, "Esc") + Key(45, "Up");
  const Recording first = Record(script, "first", "--every 300 --wav");
  const Recording second =
      Record(script, "second", "--every 300 --wav", "taskset -c " + std::to_string(AProcessorOfOurs()) + " ");
  ASSERT_EQ(first.exit_code, 2) << first.output;
  EXPECT_EQ(first.trace, second.trace);
  EXPECT_EQ(Slurp(dir_ / "first" / "audio.wav"), Slurp(dir_ / "second" / "audio.wav"));
  EXPECT_GT(fs::file_size(dir_ / "first" / "audio.wav"), 44u + 40u * 44100u * 4u);
  ExpectWavOf16BitStereo(dir_ / "first" / "audio.wav");
  int pngs = 0;
  for (const auto& entry : fs::directory_iterator(dir_ / "first" / "frames")) {
    ++pngs;
    EXPECT_EQ(Slurp(entry.path()), Slurp(dir_ / "second" / "frames" / entry.path().filename()))
        << entry.path().filename();
  }
  // One for every 300th frame shown, repeated pictures too.
  EXPECT_EQ(pngs, std::llround(first.frames.back().seconds * 70.086) / 300);
  EXPECT_GE(pngs, 10);
}

// A WAV file's RIFF size (36 header bytes and the data) is a 32-bit field:
// the sound that fits, for mono and stereo, fills it to the last whole
// frame, and a block that would go past it is refused by name before any of
// its samples is read, leaving no file.
TEST_F(RecordedShow, SoundTooLongForAWavFileIsRefusedNotWrapped) {
  for (const int channels : {1, 2}) {
    const std::uint64_t fit = rec::WavFramesThatFit(channels), frame_bytes = 2u * channels;
    EXPECT_LE(36 + fit * frame_bytes, 0xFFFFFFFFu) << channels;
    EXPECT_GT(36 + (fit + 1) * frame_bytes, 0xFFFFFFFFu) << channels;
  }
  const fs::path wav = dir_ / "long.wav";
  rec::WavWriter writer;
  std::string error;
  ASSERT_TRUE(writer.Open(wav, 44100, 2, error)) << error;
  const std::int16_t frame[2] = {1, -1};
  ASSERT_TRUE(writer.Write(frame, 1, error)) << error;
  EXPECT_FALSE(writer.Write(frame, rec::WavFramesThatFit(2), error));
  EXPECT_EQ(error, "cannot write " + wav.string() +
                       ": the sound runs longer than a WAV file can hold (6 h 45 min at 44100 Hz)");
  std::string closing;
  EXPECT_FALSE(writer.Close(closing));
  EXPECT_FALSE(fs::exists(wav));
  EXPECT_TRUE(fs::is_empty(dir_));
}

// A picture as RGB bytes, decoded by ffmpeg: a PNG file, or frame `frame`
// of a video.
std::string DecodedRgb(const fs::path& file, const fs::path& scratch, int frame = -1) {
  const std::string select = frame < 0 ? "" : " -vf 'select=eq(n\\," + std::to_string(frame) + ")' -vframes 1";
  const fs::path out = scratch / "decoded.rgb";
  const std::string command =
      "ffmpeg -loglevel error -y -i " + file.string() + select + " -f rawvideo -pix_fmt rgb24 " + out.string();
  return std::system(command.c_str()) == 0 ? Slurp(out) : "";
}

// The mean difference of a video frame from a screen's PNG, each screen
// pixel against the video pixel at its block's centre: a measure of its own,
// apart from the scaler the recorder uses.
double Difference(const std::string& video, int width, int height, const std::string& png) {
  const int pw = png.size() == 320u * 200 * 3 ? 320 : 640, ph = pw == 320 ? 200 : 400;
  double total = 0;
  for (int y = 0; y < ph; ++y)
    for (int x = 0; x < pw; ++x)
      for (int c = 0; c < 3; ++c) {
        const auto vx = static_cast<std::size_t>((x + 0.5) * width / pw),
                   vy = static_cast<std::size_t>((y + 0.5) * height / ph);
        total += std::abs(static_cast<std::uint8_t>(video[(vy * width + vx) * 3 + c]) -
                          static_cast<std::uint8_t>(png[static_cast<std::size_t>((y * pw + x) * 3 + c)]));
      }
  return total / (pw * ph * 3);
}

// At 30 frames a second the video's frame k shows the screen of retrace
// floor(k / 30 * 70.086): through a fade, over the cut from the text screen
// to the title picture, and in its frame count; its sound ends with it, and
// two runs give the same file.
TEST_F(RecordedShow, Mp4KeepsTimeWithTheShowAtItsOwnRateAndSize) {
  if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is not installed";
  const std::string script = Key(0.5, "5");  // to the menu, where it waits
  std::string at;
  for (int retrace : {63, 64, 65, 136, 137, 138, 139, 140, 141, 142, 143, 144})
    at += " --at " + std::to_string((retrace + 0.5) / 70.086);
  const std::string shape = " --mp4 --fps 30 --size 640x480";
  const Recording run = Record(script, "mp4", shape + at);
  const fs::path mp4 = dir_ / "mp4" / "show.mp4";
  ASSERT_TRUE(fs::exists(mp4)) << run.output;
  EXPECT_FALSE(fs::exists(dir_ / "mp4" / "audio.wav"));  // not asked for
  const std::string probe = (dir_ / "probe.txt").string();
  ASSERT_EQ(std::system(("ffprobe -v error -show_entries stream=codec_name,width,height,r_frame_rate,nb_frames,duration"
                         " -of csv=p=0 " +
                         mp4.string() + " >" + probe)
                            .c_str()),
            0);
  std::istringstream streams(Slurp(probe));
  std::string video, audio;
  std::getline(streams, video);
  std::getline(streams, audio);
  // Every retrace recorded, the one the program left on screen the last.
  const auto last_retrace = static_cast<std::int64_t>(std::llround(run.frames.back().seconds * 70.086));
  const std::int64_t frames = ((last_retrace + 1) * 1'000'000 * 30 + 70'085'999) / 70'086'000;
  const std::string expected = "h264,640,480,30/1," + std::to_string(frames / 30.0).substr(0, 6);
  EXPECT_TRUE(video.starts_with(expected)) << video << " against " << expected;
  EXPECT_TRUE(video.ends_with("," + std::to_string(frames))) << video;
  ASSERT_TRUE(audio.starts_with("aac,")) << audio;
  const double video_seconds = std::stod(video.substr(video.rfind(',', video.rfind(',') - 1) + 1));
  const double audio_seconds = std::stod(audio.substr(audio.rfind(',', audio.rfind(',') - 1) + 1));
  EXPECT_NEAR(video_seconds, audio_seconds, 2.0 / 30) << video << " / " << audio;

  std::map<int, std::string> pngs;  // each recorded PNG, by retrace
  for (const auto& entry : fs::directory_iterator(dir_ / "mp4" / "frames"))
    pngs[std::stoi(entry.path().stem().string())] = DecodedRgb(entry.path(), dir_);
  struct Moment {
    int frame, retrace;
  };
  // 27 and 28: the last frame of the text screen and the first of the title.
  for (const Moment m : {Moment{27, 63}, Moment{28, 65}, Moment{60, 140}}) {
    const std::string shown = DecodedRgb(mp4, dir_, m.frame);
    ASSERT_EQ(shown.size(), 640u * 480 * 3) << m.frame;
    const double here = Difference(shown, 640, 480, pngs.at(m.retrace));
    EXPECT_LT(here, 3) << "frame " << m.frame;
    for (const auto& [retrace, picture] : pngs) {
      if (std::abs(retrace - m.retrace) > 4 || picture == pngs.at(m.retrace)) continue;
      EXPECT_GT(Difference(shown, 640, 480, picture), here)
          << "frame " << m.frame << " is closer to retrace " << retrace;
    }
  }

  const Recording again = Record(script, "mp4-again", shape);
  EXPECT_TRUE(Slurp(mp4) == Slurp(dir_ / "mp4-again" / "show.mp4")) << "two runs gave different videos";
}

TEST_F(RecordedShow, VideoOptionsAreCheckedAndNeedMp4) {
  struct Case {
    std::string args, says;
  };
  const std::string keys_out = " --keys x --out y";
  const Case cases[] = {
      {"--fps 0 --mp4", "--fps needs"},
      {"--fps 241 --mp4", "--fps needs"},
      {"--fps 29.97 --mp4", "--fps needs"},
      {"--size 1440x1081 --mp4", "--size needs"},
      {"--size 1439x1080 --mp4", "--size needs"},
      {"--size 318x240 --mp4", "--size needs"},
      {"--size 3844x2883 --mp4", "--size needs"},
      {"--size 1440 --mp4", "--size needs"},
      {"--size 2147483647x1 --mp4", "--size needs"},
      {"--size 322x241 --mp4", "--size needs"},  // 4:3 but odd
      {"--fps 30", "give --mp4 too"},
      {"--size 640x480", "give --mp4 too"},
  };
  for (const Case& c : cases) {
    const std::string log = (dir_ / "video.log").string();
    const int status =
        std::system((std::string(XMAS_RECORDER) + " " + c.args + keys_out + " >" + log + " 2>&1").c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2) << c.args;
    EXPECT_NE(Slurp(log).find(c.says), std::string::npos) << c.args << ": " << Slurp(log);
  }
}

// "ulimit -v" for a command run by the shell, so that a fault that eats
// memory fails fast; AddressSanitizer's shadow memory cannot run under it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCanLimitMemory = false;
#else
constexpr bool kCanLimitMemory = true;
#endif
std::string MemoryLimit(int megabytes) {
  return kCanLimitMemory ? "ulimit -v " + std::to_string(megabytes * 1024) + "; " : "";
}

// A file that is no key script is refused by name before it fills memory.
TEST_F(RecordedShow, KeyScriptsTooLargeAreRefusedByName) {
  const fs::path long_line = dir_ / "long-line.keys", many_lines = dir_ / "many-lines.keys";
  std::ofstream(long_line) << "0.5 5\n# " << std::string(999, 'x') << "\n1 Enter\n";
  std::ofstream(many_lines) << std::string(100'001, '\n');
  struct Case {
    std::string keys, says;
  };
  const Case cases[] = {
      {"/dev/zero", "/dev/zero: line 1 is longer than 1000 characters: not a key script"},
      {long_line.string(), long_line.string() + ": line 2 is longer than 1000 characters: not a key script"},
      {many_lines.string(), many_lines.string() + ": more than 100000 lines: not a key script"},
  };
  for (const Case& c : cases) {
    const std::string log = (dir_ / "keys.log").string();
    const int status = std::system((MemoryLimit(1000) + XMAS_RECORDER + " --keys " + c.keys + " --out " +
                                    (dir_ / "o").string() + " --data " XMAS_RUN_DIR " >" + log + " 2>&1")
                                       .c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2) << c.keys;
    EXPECT_EQ(Slurp(log), "xmasdemo-record: " + c.says + "\n");
  }
  // The longest line taken, and the most lines.
  std::ofstream(long_line) << "0.5 5\n# " << std::string(998, 'x') << "\n";
  std::ofstream(many_lines) << "0.5 5\n" << std::string(99'999, '\n');  // 100,000 lines
  for (const fs::path& keys : {long_line, many_lines}) {
    const std::string log = (dir_ / "keys.log").string();
    const int status = std::system((std::string(XMAS_RECORDER) + " --keys " + keys.string() + " --out " +
                                    (dir_ / "o").string() + " --data " XMAS_RUN_DIR " >" + log + " 2>&1")
                                       .c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2) << keys;
    EXPECT_NE(Slurp(log).find("no more keys"), std::string::npos) << keys << ": " << Slurp(log);
  }
}

// Under any memory limit the recording ends with its own line (the show's
// "Out of memory" report, or the recorder's), never with an abort.
TEST_F(RecordedShow, RunningOutOfMemoryIsReportedNotAnAbort) {
  if (!kCanLimitMemory) GTEST_SKIP() << "no memory limit under AddressSanitizer";
  const fs::path keys = dir_ / "k.keys";
  std::ofstream(keys) << "0.5 5\n9 Enter\n12 Esc\n";
  for (int megabytes : {10, 15, 20, 25, 30}) {
    const std::string log = (dir_ / "memory.log").string();
    const int status = std::system((MemoryLimit(megabytes) + XMAS_RECORDER + " --keys " + keys.string() + " --out " +
                                    (dir_ / "o").string() + " --data " XMAS_RUN_DIR " >" + log + " 2>&1")
                                       .c_str());
    const std::string said = Slurp(log);
    ASSERT_TRUE(WIFEXITED(status)) << megabytes << " MB: " << said;
    const bool reported = said.find("xmasdemo-record: out of ") != std::string::npos ||
                          said.find("Out of memory") != std::string::npos ||
                          said.find("no more keys") != std::string::npos;
    EXPECT_TRUE(reported) << megabytes << " MB: " << said;
    EXPECT_GE(WEXITSTATUS(status), 1) << megabytes << " MB";
    EXPECT_LE(WEXITSTATUS(status), 2) << megabytes << " MB";
  }
}

// Each file of the recording hits a file-size limit in turn (a full disk
// fails the same writes): the run names the file, ends with code 2 and
// leaves no file under its name, whole or cut, nor a temporary one.
TEST_F(RecordedShow, AFileThatCannotBeWrittenWhollyFailsTheRunAndLeavesNoneOfIt) {
  const fs::path keys = dir_ / "k.keys";
  std::ofstream(keys) << "0.5 5\n9 Enter\n12 Esc\n";
  struct Case {
    std::string extra;
    int limit;  // bytes
    std::string file;
  };
  const Case cases[] = {
      {"", 20'000, "trace.txt"},
      {"--wav", 200'000, "audio.wav"},
      {"--at 0.1", 1'000, "frames/000007.png"},
      {"--at 5", 4'000, "frames/000350.png"},  // after the trace's failure, which comes later
  };
  for (const Case& c : cases) {
    const fs::path out = dir_ / ("limit-" + std::to_string(c.limit));
    const std::string log = (dir_ / "limit.log").string();
    const int status = std::system(("trap '' XFSZ; prlimit --fsize=" + std::to_string(c.limit) + " " + XMAS_RECORDER +
                                    " --keys " + keys.string() + " --out " + out.string() +
                                    " --data " XMAS_RUN_DIR " " + c.extra + " >" + log + " 2>&1")
                                       .c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2) << c.file;
    EXPECT_NE(Slurp(log).find("xmasdemo-record: cannot write " + (out / c.file).string() + ": File too large\n"),
              std::string::npos)
        << Slurp(log);
    EXPECT_FALSE(fs::exists(out / c.file)) << c.file;
    EXPECT_FALSE(fs::exists(out / "trace.txt")) << c.file;
    for (const auto& entry : fs::recursive_directory_iterator(out))
      EXPECT_FALSE(entry.path().extension() == ".part") << entry.path();
  }
}

// An ffmpeg that stops taking frames (a full disk, killed, a fault of its
// own) is reported with its exit status; the write into its pipe does not
// kill the recorder.
TEST_F(RecordedShow, AnFfmpegThatEndsEarlyIsReportedWithItsStatus) {
  const fs::path bin = dir_ / "bin";
  fs::create_directories(bin);
  std::ofstream(bin / "ffmpeg") << "#!/bin/sh\nhead -c 1000 >/dev/null\nexit 3\n";
  fs::permissions(bin / "ffmpeg", fs::perms::owner_all);
  const fs::path keys = dir_ / "k.keys";
  std::ofstream(keys) << "0.5 5\n9 Enter\n";
  const fs::path out = dir_ / "early";
  const std::string log = (dir_ / "early.log").string();
  const int status = std::system(("PATH=" + bin.string() + ":$PATH " + XMAS_RECORDER + " --keys " + keys.string() +
                                  " --out " + out.string() + " --data " XMAS_RUN_DIR " --mp4 >" + log + " 2>&1")
                                     .c_str());
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(Slurp(log).find("xmasdemo-record: ffmpeg ended early (status 3)\n"), std::string::npos) << Slurp(log);
  EXPECT_FALSE(fs::exists(out / "show.mp4"));
}

TEST_F(RecordedShow, BadArgumentsAndMissingFilesSayWhy) {
  struct Case {
    std::string args;
    int code;
    std::string says;
  };
  const std::string keys = (dir_ / "k.keys").string();
  std::ofstream(keys) << "0.5 5\n";
  const fs::path loop = dir_ / "loop";
  fs::create_symlink(loop, loop);
  const std::string long_name = "/" + std::string(5000, 'a');
  const std::string nan_keys = (dir_ / "nan.keys").string();
  std::ofstream(nan_keys) << "0.5 5\nnan Enter\n";
  const Case cases[] = {
      {"--bogus", 2, "unknown argument"},
      {"--keys " + (dir_ / "none.keys").string() + " --out " + (dir_ / "o").string(), 2, "cannot read"},
      {"--every 0 --keys x --out y", 2, "--every"},
      {"--every inf --keys x --out y", 2, "--every"},
      {"--at nan --keys x --out y", 2, "--at"},
      {"--at 1e300 --keys x --out y", 2, "--at"},
      {"--keys " + dir_.string() + " --out " + (dir_ / "o").string(), 2,
       "cannot read " + dir_.string() + ": Is a directory"},
      {"--keys " + nan_keys + " --out " + (dir_ / "o").string(), 2, "key script line 2: the time"},
      // An existing file where the recording goes, or above it.
      {"--keys " + keys + " --out " + keys, 2, "cannot write " + keys + ": Not a directory"},
      {"--keys " + keys + " --out " + keys + "/o", 2, "cannot write " + keys + "/o: Not a directory"},
      {"--keys " + keys + " --out " + (dir_ / "o3").string() + " --at 1 --data " XMAS_RUN_DIR, 2,
       "cannot write " + (dir_ / "o3" / "frames").string() + ": Not a directory"},
      // Paths the system cannot look at, each named with its reason.
      {"--keys " + keys + " --out " + (dir_ / "o").string() + " --data " + loop.string(), 2,
       "no data folder at " + loop.string() + ": Too many levels of symbolic links"},
      {"--keys " + keys + " --out " + (dir_ / "o").string() + " --data " + long_name, 2,
       "no data folder at " + long_name + ": File name too long"},
      {"--keys " + keys + " --out " + (loop / "o").string() + " --data " XMAS_RUN_DIR, 2,
       "cannot write " + (loop / "o").string() + ": Too many levels of symbolic links"},
      {"--keys " + loop.string() + " --out " + (dir_ / "o").string() + " --data " XMAS_RUN_DIR, 2,
       "cannot read " + loop.string() + ": Too many levels of symbolic links"},
  };
  fs::create_directories(dir_ / "o3");
  std::ofstream(dir_ / "o3" / "frames") << "a file where the frames would go";
  for (const Case& c : cases) {
    const std::string log = (dir_ / "args.log").string();
    const int code =
        WEXITSTATUS(std::system((std::string(XMAS_RECORDER) + " " + c.args + " >" + log + " 2>&1").c_str()));
    EXPECT_EQ(code, c.code) << c.args;
    EXPECT_NE(Slurp(log).find(c.says), std::string::npos) << Slurp(log);
  }
  // A data directory without the pictures: the show's own report, exit 1.
  fs::create_directories(dir_ / "empty");
  const std::string log = (dir_ / "empty.log").string();
  const int code =
      WEXITSTATUS(std::system((std::string(XMAS_RECORDER) + " --keys " + (dir_ / "k.keys").string() + " --out " +
                               (dir_ / "o2").string() + " --data " + (dir_ / "empty").string() + " >" + log + " 2>&1")
                                  .c_str()));
  EXPECT_EQ(code, 1);
  EXPECT_NE(Slurp(log).find("File not found"), std::string::npos) << Slurp(log);
  // The recording ends on the report's text screen, not on the intro's
  // text faded to black that was shown last before it.
  std::istringstream trace(Slurp(dir_ / "o2" / "trace.txt"));
  std::vector<std::string> modes, hashes;
  for (std::string line; std::getline(trace, line);) {
    std::istringstream fields(line);
    std::string seconds, mode, order, row, effect, hash;
    fields >> seconds >> mode >> order >> row >> effect >> hash;
    modes.push_back(mode);
    hashes.push_back(hash);
  }
  ASSERT_GE(hashes.size(), 2u);
  EXPECT_EQ(modes.back(), "text");
  EXPECT_NE(hashes.back(), hashes[hashes.size() - 2]);
}

}  // namespace
