// SPDX-License-Identifier: MIT
#pragma once
// The files the recorder writes: PNG frames, a WAV file, an ffmpeg pipe.
// Each is written under a temporary name and takes its own only once it is
// whole, so that a run that fails (a full disk, a file-size limit) leaves no
// file that looks complete.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/capture.h"

namespace rec {

// "cannot write PATH: REASON", the one message for a file that failed.
std::string CannotWrite(const std::filesystem::path& path, const std::string& reason);

// Makes `directory` if missing; an existing file there or a read-only place
// is a message, not an abort.
bool MakeDirectory(const std::filesystem::path& directory, std::string& error);

// A file written as PATH.part and renamed to PATH by Commit. Every write is
// checked; after the first failure the writes are dropped and Commit gives
// that failure's message. Destroyed uncommitted, the partial file goes.
class OutputFile {
 public:
  bool Open(const std::filesystem::path& path, std::string& error);
  void Write(const void* data, std::size_t size);
  // Moves back to the start, to fill in a header.
  void Rewind();
  bool Commit(std::string& error);
  void Abandon();
  bool IsOpen() const { return file_ != nullptr; }
  std::FILE* Stream() { return file_; }
  // Marks the file failed with `error_number`, for a writer that used Stream.
  void Failed(int error_number);
  ~OutputFile() { Abandon(); }

 private:
  std::filesystem::path path_, partial_;
  std::FILE* file_ = nullptr;
  int failure_ = 0;  // errno of the first failed write
};

// Writes an RGB frame as a PNG file; false with a message on failure.
bool WritePng(const std::filesystem::path& path, const pc::RgbFrame& frame, std::string& error);

// The most frames of `channels` 16-bit samples a WAV file can hold: its
// sizes are 32-bit fields, full after about 6.7 hours of 44.1 kHz stereo.
std::uint64_t WavFramesThatFit(int channels);

// A 16-bit PCM WAV file whose sizes are filled in when it is closed.
class WavWriter {
 public:
  bool Open(const std::filesystem::path& path, int rate, int channels, std::string& error);
  // False, with the message, for sound that would not fit the file's sizes:
  // nothing more is written, and the file is not named.
  bool Write(const std::int16_t* samples, std::size_t frames, std::string& error);
  bool Close(std::string& error);
  bool IsOpen() const { return file_.IsOpen(); }

 private:
  void WriteHeader();
  std::filesystem::path path_;
  OutputFile file_;
  int rate_ = 44100;
  int channels_ = 2;
  std::uint64_t frames_ = 0;
  std::vector<std::uint8_t> bytes_;
};

// The shape of the video: its frame rate and its size, 4:3 as the screen
// was. 1440x1080 at 60 frames a second is what sharing sites show as it is,
// neither scaled again (which would blur the pixels) nor resampled in time.
struct VideoShape {
  int fps = 60;
  int width = 1440, height = 1080;
};

// The show as H.264 video through an ffmpeg pipe: each video frame shows the
// picture on screen at its moment of the show, so the video keeps time with
// the sound whatever its rate. Frames are scaled by nearest neighbour: every
// output pixel is one screen pixel's colour, with no blending to smear the
// words. The audio is muxed in once the run ends.
class VideoEncoder {
 public:
  static bool Available();
  bool Open(const std::filesystem::path& video_only, const VideoShape& shape, std::string& error);
  // Retrace `retrace` shows `frame` (`changed` false: the same picture as
  // the retrace before). False, with the message, once ffmpeg has stopped
  // taking frames.
  bool Show(std::int64_t retrace, const pc::RgbFrame& frame, bool changed, std::string& error);
  bool Close(std::string& error);
  // Joins the video with the WAV file into `mp4` (AAC audio), written as
  // `mp4`.part and renamed.
  static bool Mux(const std::filesystem::path& video_only, const std::filesystem::path& wav,
                  const std::filesystem::path& mp4, std::string& error);
  ~VideoEncoder();

 private:
  // The video frames that start before retrace `retrace` does.
  std::int64_t FramesBefore(std::int64_t retrace) const;
  void ToPipeSize(const pc::RgbFrame& frame);

  std::FILE* pipe_ = nullptr;
  VideoShape shape_;
  std::int64_t next_frame_ = 0;
  std::vector<std::uint8_t> piped_;  // the last frame as it goes down the pipe
  bool piped_is_current_ = false;
};

// A 64-bit hash (XXH3) of a frame's RGB bytes.
std::uint64_t FrameHash(const pc::RgbFrame& frame);

}  // namespace rec
