#include "platform/headless/recorder/media_files.h"

#include <png.h>
#include <xxhash.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>

namespace rec {
namespace {

void Put16(std::FILE* f, std::uint32_t v) {
  const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
  std::fwrite(b, 1, 2, f);
}
void Put32(std::FILE* f, std::uint32_t v) {
  Put16(f, v & 0xFFFF);
  Put16(f, v >> 16);
}

void WriteWavHeader(std::FILE* f, int rate, int channels, std::uint64_t frames) {
  const auto data_bytes = static_cast<std::uint32_t>(frames * static_cast<std::uint64_t>(channels) * 2);
  std::fwrite("RIFF", 1, 4, f);
  Put32(f, 36 + data_bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  Put32(f, 16);
  Put16(f, 1);  // PCM
  Put16(f, static_cast<std::uint32_t>(channels));
  Put32(f, static_cast<std::uint32_t>(rate));
  Put32(f, static_cast<std::uint32_t>(rate * channels * 2));
  Put16(f, static_cast<std::uint32_t>(channels * 2));
  Put16(f, 16);
  std::fwrite("data", 1, 4, f);
  Put32(f, data_bytes);
}

// Quotes a path for the shell that popen and system use.
std::string Quoted(const std::filesystem::path& path) {
  std::string out = "'";
  for (char c : path.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

constexpr int kVideoWidth = 640;
constexpr int kVideoHeight = 480;

}  // namespace

bool WritePng(const std::filesystem::path& path, const pc::RgbFrame& frame, std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(frame.width);
  image.height = static_cast<png_uint_32>(frame.height);
  image.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&image, path.c_str(), 0, frame.rgb.data(), 0, nullptr)) {
    error = "cannot write " + path.string() + ": " + image.message;
    return false;
  }
  return true;
}

bool WavWriter::Open(const std::filesystem::path& path, int rate, int channels, std::string& error) {
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    error = "cannot write " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  channels_ = channels;
  frames_ = 0;
  rate_ = rate;
  WriteWavHeader(file_, rate, channels, 0);
  return true;
}

void WavWriter::Write(const std::int16_t* samples, std::size_t frames) {
  if (!file_) return;
  // WAV data is little-endian, as is every machine this runs on; write it
  // sample by sample anyway so the file is the same everywhere.
  for (std::size_t i = 0; i < frames * static_cast<std::size_t>(channels_); ++i)
    Put16(file_, static_cast<std::uint16_t>(samples[i]));
  frames_ += frames;
}

bool WavWriter::Close(std::string& error) {
  if (!file_) return true;
  std::fseek(file_, 0, SEEK_SET);
  WriteWavHeader(file_, rate_, channels_, frames_);
  const bool ok = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!ok) error = "cannot finish the WAV file";
  return ok;
}

WavWriter::~WavWriter() {
  std::string ignored;
  Close(ignored);
}

bool VideoEncoder::Available() {
  return std::system("command -v ffmpeg >/dev/null 2>&1") == 0;
}

bool VideoEncoder::Open(const std::filesystem::path& video_only, std::string& error) {
  const std::string command =
      "ffmpeg -loglevel error -y -f rawvideo -pixel_format rgb24 -video_size 640x480 "
      "-framerate 70.086 -i - -c:v libx264 -preset veryfast -crf 18 -pix_fmt yuv420p " +
      Quoted(video_only);
  pipe_ = popen(command.c_str(), "w");
  if (!pipe_) error = "cannot start ffmpeg";
  return pipe_ != nullptr;
}

void VideoEncoder::Write(const pc::RgbFrame& frame) {
  if (!pipe_) return;
  scaled_.resize(static_cast<std::size_t>(kVideoWidth * kVideoHeight * 3));
  for (int y = 0; y < kVideoHeight; ++y) {
    const int sy = y * frame.height / kVideoHeight;
    for (int x = 0; x < kVideoWidth; ++x) {
      const int sx = x * frame.width / kVideoWidth;
      std::memcpy(&scaled_[static_cast<std::size_t>(3 * (y * kVideoWidth + x))],
                  &frame.rgb[static_cast<std::size_t>(3 * (sy * frame.width + sx))], 3);
    }
  }
  std::fwrite(scaled_.data(), 1, scaled_.size(), pipe_);
}

bool VideoEncoder::Close(std::string& error) {
  if (!pipe_) return true;
  const int status = pclose(pipe_);
  pipe_ = nullptr;
  if (status != 0) error = "ffmpeg failed while encoding the video";
  return status == 0;
}

bool VideoEncoder::Mux(const std::filesystem::path& video_only, const std::filesystem::path& wav,
                       const std::filesystem::path& mp4, std::string& error) {
  const std::string command = "ffmpeg -loglevel error -y -i " + Quoted(video_only) + " -i " +
                              Quoted(wav) + " -c:v copy -c:a aac -b:a 192k -shortest " +
                              Quoted(mp4);
  if (std::system(command.c_str()) != 0) {
    error = "ffmpeg failed while adding the audio";
    return false;
  }
  return true;
}

VideoEncoder::~VideoEncoder() {
  if (pipe_) pclose(pipe_);
}

std::uint64_t FrameHash(const pc::RgbFrame& frame) {
  return XXH3_64bits(frame.rgb.data(), frame.rgb.size());
}

}  // namespace rec
