// SPDX-License-Identifier: MIT
// xmasdemo-record: runs the show on the headless host from a key script and
// writes what a viewer would have seen and heard, frame-exact and the same
// on every run: a trace, PNG frames, a WAV file and, with ffmpeg, an MP4.
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/capture.h"
#include "platform/desktop/data_directory.h"
#include "platform/headless/headless_host.h"
#include "platform/headless/recorder/frame_writer.h"
#include "platform/headless/recorder/media_files.h"
#include "platform/headless/recorder/recording_options.h"
#include "platform/headless/recorder/sink.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "platform/vga.h"
#include "scenes/show_status.h"
#include "sequence/demo_main.h"

namespace {

using Options = rec::RecordingOptions;

constexpr double kDay = 24 * 60 * 60;

// A number from 0 to `largest`; "nan" and "inf" parse, but no conversion to
// a count of frames is defined for them.
std::optional<double> Number(const char* text, double largest) {
  if (!text) return std::nullopt;
  const char* const end = text + std::strlen(text);
  double v = 0;
  const auto [last, ec] = std::from_chars(text, end, v);
  if (ec != std::errc{} || last != end || !(v >= 0 && v <= largest)) return std::nullopt;
  return v;
}

// "WxH" with W:H = 4:3, both even (as 4:2:0 video needs), 320 to 3840 wide.
std::optional<std::pair<int, int>> VideoSize(const char* text) {
  if (!text) return std::nullopt;
  int w = 0, h = 0;
  const char* const end = text + std::strlen(text);
  const auto [x, ec] = std::from_chars(text, end, w);
  if (ec != std::errc{} || x == end || *x != 'x') return std::nullopt;
  const auto [last, ec2] = std::from_chars(x + 1, end, h);
  if (ec2 != std::errc{} || last != end || w < 320 || w > 3840 || w * 3 != h * 4 || w % 2 || h % 2) return std::nullopt;
  return std::pair{w, h};
}

// An option of the command line. `Apply` takes the option's value (null for
// an option without one, or when the command line ended before it) and gives
// an error message, or "" when it took the value.
struct OptionRow {
  const char* name;
  const char* argument;  // the value's name in the help, or null
  const char* help;      // its lines, the first beside the option
  std::string (*apply)(const char* value, Options& o);
};

template <std::filesystem::path Options::*kField>
std::string SetPath(const char* value, Options& o, const char* name) {
  if (!value) return std::string(name) + " needs a value";
  o.*kField = value;
  return "";
}

// The options, in the order --help lists them; the parser and the help are
// both made from this one table.
constexpr OptionRow kOptions[] = {
    {"--keys", "FILE",
     "key script: one key a line, \"SECONDS KEY\" (KEY a character or\n"
     "Enter, Esc, Space, Up, Down, Left, Right, F1..F12)",
     [](const char* v, Options& o) { return SetPath<&Options::keys>(v, o, "--keys"); }},
    {"--out", "DIR",
     "where the recording goes (created if missing); always\n"
     "writes DIR/trace.txt, one line per frame shown: seconds,\n"
     "video mode, order, row, effect (-1 outside a carol), a hash\n"
     "of the frame, and the carol's words highlighted last",
     [](const char* v, Options& o) { return SetPath<&Options::out>(v, o, "--out"); }},
    {"--data", "DIR",
     "the demo's data files (default: the run directory beside\n"
     "this program, else the installed data folder)",
     [](const char* v, Options& o) { return SetPath<&Options::data>(v, o, "--data"); }},
    {"--frames", nullptr, "write every frame as DIR/frames/NNNNNN.png",
     [](const char*, Options& o) {
       o.all_frames = true;
       return std::string();
     }},
    {"--every", "N", "write every Nth frame",
     [](const char* v, Options& o) {
       const auto n = Number(v, kDay * pc::kRetraceRate);
       if (!n || *n < 1 || *n != static_cast<double>(static_cast<long>(*n)))
         return std::string("--every needs a whole number of frames, from 1 to a day's worth");
       o.every = static_cast<long>(*n);
       return std::string();
     }},
    {"--at", "SECONDS", "write the frame shown at that time (may be repeated)",
     [](const char* v, Options& o) {
       const auto s = Number(v, kDay);
       if (!s) return std::string("--at needs a time in seconds, from 0 to 86400");
       o.at.push_back(*s);
       return std::string();
     }},
    {"--wav", nullptr, "write the sound as DIR/audio.wav",
     [](const char*, Options& o) {
       o.wav = true;
       return std::string();
     }},
    {"--mp4", nullptr,
     "write DIR/show.mp4 (needs ffmpeg): H.264 and AAC, 1440x1080\n"
     "at 60 frames a second, as sharing sites show it unchanged",
     [](const char*, Options& o) {
       o.mp4 = true;
       return std::string();
     }},
    {"--fps", "N",
     "the video's frames a second, 1 to 240 (each frame shows the\n"
     "screen at its moment, so the video keeps time with the sound)",
     [](const char* v, Options& o) {
       const auto n = Number(v, 240);
       if (!n || *n < 1 || *n != static_cast<double>(static_cast<int>(*n)))
         return std::string("--fps needs a whole number of frames a second, from 1 to 240");
       o.video.fps = static_cast<int>(*n);
       o.video_shaped = true;
       return std::string();
     }},
    {"--size", "WxH",
     "the video's size, 4:3, from 320x240 to 3840x2880, even numbers;\n"
     "every screen pixel becomes a block of whole output pixels",
     [](const char* v, Options& o) {
       const auto size = VideoSize(v);
       if (!size)
         return std::string("--size needs a 4:3 size of even numbers from 320x240 to 3840x2880, such as 1440x1080");
       o.video.width = size->first;
       o.video.height = size->second;
       o.video_shaped = true;
       return std::string();
     }},
    {"--help", nullptr, "this text",
     [](const char*, Options& o) {
       o.help = true;
       return std::string();
     }},
};

// The help: a usage line, then each option with its value's name and its
// lines, in a column of their own.
std::string Usage() {
  constexpr std::size_t kColumn = 18;
  std::string text =
      "Usage: xmasdemo-record --keys FILE --out DIR [options]\n"
      "Runs the demo on a virtual clock, driven by a key script, and records it.\n"
      "\n";
  for (const OptionRow& row : kOptions) {
    std::string head = std::string("  ") + row.name;
    if (row.argument) head = head + " " + row.argument;
    head.resize(std::max(head.size() + 1, kColumn), ' ');
    text += head;
    for (const char* line = row.help;;) {
      const char* const end = std::strchr(line, '\n');
      text.append(line, end ? static_cast<std::size_t>(end - line) : std::strlen(line));
      text += '\n';
      if (!end) break;
      line = end + 1;
      text.append(kColumn, ' ');
    }
  }
  return text;
}

// Parses the command line; an error message, or "" when the options are good.
std::string Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i] == std::string("-h") ? "--help" : argv[i];
    const OptionRow* row = nullptr;
    for (const OptionRow& r : kOptions)
      if (arg == r.name) row = &r;
    if (!row) return "unknown argument \"" + std::string(argv[i]) + "\"";
    const char* value = row->argument && i + 1 < argc ? argv[++i] : nullptr;
    if (std::string error = row->apply(value, o); !error.empty()) return error;
  }
  if (o.help) return "";
  if (o.keys.empty()) return "--keys FILE is required";
  if (o.out.empty()) return "--out DIR is required";
  if (o.video_shaped && !o.mp4) return "--fps and --size shape the --mp4 video: give --mp4 too";
  return "";
}

// A show's key script is a few thousand lines of a few characters; a file
// with longer lines or many more of them is not one, and is refused before
// it is held in memory.
constexpr std::size_t kLongestKeyLine = 1000;
constexpr int kMostKeyLines = 100'000;

// The keys of the script at `path`, read a line at a time; throws
// std::invalid_argument naming the file and the fault.
std::vector<pc::ScriptedKey> ReadKeyScript(const std::filesystem::path& path) {
  const auto refuse = [&](const std::string& why) { throw std::invalid_argument(path.string() + ": " + why); };
  const auto cannot_read = [&](int error) {
    throw std::invalid_argument("cannot read " + path.string() + ": " + std::strerror(error));
  };
  // A directory opens as a file that reads nothing, which would pass for an
  // empty script.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) cannot_read(EISDIR);
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) cannot_read(errno);
  std::vector<pc::ScriptedKey> keys;
  std::string line;
  int number = 1;
  for (int c; (c = std::getc(file.get())) != EOF;) {
    if (number > kMostKeyLines) refuse("more than " + std::to_string(kMostKeyLines) + " lines: not a key script");
    if (c != '\n') {
      if (line.size() == kLongestKeyLine)
        refuse("line " + std::to_string(number) + " is longer than " + std::to_string(kLongestKeyLine) +
               " characters: not a key script");
      line.push_back(static_cast<char>(c));
      continue;
    }
    pc::AddKeyScriptLine(line, number++, keys);
    line.clear();
  }
  if (std::ferror(file.get())) cannot_read(errno);
  if (!line.empty()) pc::AddKeyScriptLine(line, number, keys);
  pc::KeysInTimeOrder(keys);
  return keys;
}

class Recorder {
 public:
  explicit Recorder(const Options& o) : o_(o), trace_(rec::MakeTraceSink(o.out / "trace.txt")) {
    for (const rec::SinkMaker make : rec::kOutputs)
      if (std::unique_ptr<rec::Sink> sink = make(o)) outputs_.push_back(std::move(sink));
  }

  bool Start(std::string& error) {
    if (!rec::MakeDirectory(o_.out, error) || !trace_->Start(error)) return false;
    std::vector<rec::Sink*> all;
    for (const auto& sink : outputs_) {
      if (!sink->Start(error)) return false;
      all.push_back(sink.get());
    }
    all.push_back(trace_.get());
    frames_ = std::make_unique<rec::FrameWriter>(std::move(all));
    started_ = std::chrono::steady_clock::now();
    return true;
  }

  void OnRetrace(std::int64_t frame) {
    frames_->Add(frame, CurrentShowStatus());
    Progress(frame);
  }

  void OnAudio(pc::Ticks now, const std::int16_t* samples, std::size_t frames, const pc::AudioFormat& format) {
    for (const auto& sink : outputs_)
      if (error_.empty()) sink->Audio(now, samples, frames, format, error_);
  }

  // Writes what is left and gives each file its name; after any failure
  // none of them gets it (the PNG files already written are whole).
  bool Finish(std::string& error) {
    std::cerr << "\n";
    error = frames_->Finish();
    if (error.empty()) error = error_;
    for (const auto& sink : outputs_) sink->Finish(error);
    trace_->Finish(error);
    return error.empty();
  }

 private:
  void Progress(std::int64_t frame) {
    if (frame % 70 != 0 || !isatty(STDERR_FILENO)) return;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    std::fprintf(stderr, "\rrecorded %.0f s of show in %.1f s", static_cast<double>(frame) / pc::kRetraceRate, wall);
  }

  const Options& o_;
  std::unique_ptr<rec::Sink> trace_;
  std::vector<std::unique_ptr<rec::Sink>> outputs_;
  std::unique_ptr<rec::FrameWriter> frames_;  // after the sinks it writes into
  std::string error_;
  std::chrono::steady_clock::time_point started_;
};

int Record(int argc, char** argv) {
  // A reader that goes away (ffmpeg, a pipe on standard output) is a failed
  // write with a message, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  Options o;
  if (const std::string error = Parse(argc, argv, o); !error.empty()) {
    std::cerr << "xmasdemo-record: " << error << "\n\n" << Usage();
    return 2;
  }
  if (o.help) {
    std::cout << Usage();
    return 0;
  }
  if (o.data.empty()) o.data = pc::DefaultDataDirectory(pc::ProgramDirectory());
  if (const std::string problem = pc::FolderProblem(o.data); !problem.empty()) {
    std::cerr << "xmasdemo-record: no data folder at " << o.data.string() << ": " << problem << "\n";
    return 2;
  }
  if (o.mp4 && !rec::VideoEncoder::Available()) {
    std::cerr << "xmasdemo-record: --mp4 needs ffmpeg (apt-get install ffmpeg)\n";
    return 2;
  }
  std::vector<pc::ScriptedKey> keys;
  try {
    keys = ReadKeyScript(o.keys);
  } catch (const std::invalid_argument& e) {
    std::cerr << "xmasdemo-record: " << e.what() << "\n";
    return 2;
  }

  pc::HeadlessHost host(std::move(keys));
  host.HeadlessAudioOutput().music_ahead = true;
  Recorder recorder(o);
  std::string error;
  if (!recorder.Start(error)) {
    std::cerr << "xmasdemo-record: " << error << "\n";
    return 2;
  }
  host.on_retrace = [&](std::int64_t frame) { recorder.OnRetrace(frame); };
  host.HeadlessAudioOutput().sink = [&](const std::int16_t* s, std::size_t n, const pc::AudioFormat& f) {
    recorder.OnAudio(host.Now(), s, n, f);
  };
  pc::BootMachine(host, o.data, std::cout, std::cerr);
  const int code = pc::RunProgram(DemoMain);
  // The screen the program leaves (the greeting fully faded in, a fatal
  // report) stays in view, as on DOS: record it as the next retrace shows it.
  recorder.OnRetrace(pc::RetraceIndex(host.Now()) + 1);
  if (!recorder.Finish(error)) {
    std::cerr << "xmasdemo-record: " << error << "\n";
    return 2;
  }
  if (code != 0) std::cerr << "xmasdemo-record: the show ended with exit code " << code << "\n";
  return code;
}

}  // namespace

// Memory runs out as the show's own report says, inside the show; outside it
// (the key script, the recording's buffers and thread) it ends the recording
// with a line of ours instead of an abort.
int main(int argc, char** argv) {
  try {
    return Record(argc, argv);
  } catch (const std::bad_alloc&) {
    std::cerr << "xmasdemo-record: out of memory\n";
  } catch (const std::system_error& e) {
    // A thread that cannot start: its stack is memory too.
    std::cerr << "xmasdemo-record: out of resources (" << e.what() << ")\n";
  } catch (const std::exception& e) {
    std::cerr << "xmasdemo-record: " << e.what() << "\n";
  }
  return 2;
}
