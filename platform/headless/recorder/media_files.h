#pragma once
// The files the recorder writes: PNG frames, a WAV file, an ffmpeg pipe.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/capture.h"

namespace rec {

// Writes an RGB frame as a PNG file; false with a message on failure.
bool WritePng(const std::filesystem::path& path, const pc::RgbFrame& frame, std::string& error);

// A 16-bit PCM WAV file whose sizes are filled in when it is closed.
class WavWriter {
 public:
  bool Open(const std::filesystem::path& path, int rate, int channels, std::string& error);
  void Write(const std::int16_t* samples, std::size_t frames);
  bool Close(std::string& error);
  bool IsOpen() const { return file_ != nullptr; }
  ~WavWriter();

 private:
  std::FILE* file_ = nullptr;
  int rate_ = 44100;
  int channels_ = 2;
  std::uint64_t frames_ = 0;
};

// Every frame scaled to 640x480 (the 4:3 screen) and piped into ffmpeg as
// H.264 video at the retrace rate; the audio is muxed in once the run ends.
class VideoEncoder {
 public:
  static bool Available();
  bool Open(const std::filesystem::path& video_only, std::string& error);
  void Write(const pc::RgbFrame& frame);
  bool Close(std::string& error);
  // Joins the video with the WAV file into `mp4` (AAC audio).
  static bool Mux(const std::filesystem::path& video_only, const std::filesystem::path& wav,
                  const std::filesystem::path& mp4, std::string& error);
  ~VideoEncoder();

 private:
  std::FILE* pipe_ = nullptr;
  std::vector<std::uint8_t> scaled_;
};

// A 64-bit hash (XXH3) of a frame's RGB bytes.
std::uint64_t FrameHash(const pc::RgbFrame& frame);

}  // namespace rec
