// SPDX-License-Identifier: MIT
// The recorder's files: PNG frames, the WAV file, the video through ffmpeg.
#include "platform/headless/recorder/media_files.h"

#include <png.h>
#include <sys/wait.h>
#include <xxhash.h>
#if defined(__x86_64__)
#include <xxh_x86dispatch.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"

namespace rec {
namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void PutText(std::vector<std::uint8_t>& out, const char* text) {
  out.insert(out.end(), text, text + std::strlen(text));
}

// Quotes a path for the shell that popen and system use.
std::string Quoted(const std::filesystem::path& path) {
  std::string out = "'";
  for (char c : path.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// A wait status as a shell reports it: the exit code, or 128 and the signal.
int ExitStatus(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return wait_status;
}

}  // namespace

std::string CannotWrite(const std::filesystem::path& path, const std::string& reason) {
  return "cannot write " + path.string() + ": " + reason;
}

bool MakeDirectory(const std::filesystem::path& directory, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(directory, ec);
  if (!ec && !std::filesystem::is_directory(directory, ec)) ec = std::make_error_code(std::errc::not_a_directory);
  if (ec) error = CannotWrite(directory, ec.message());
  return !ec;
}

bool OutputFile::Open(const std::filesystem::path& path, std::string& error) {
  Abandon();
  path_ = path;
  partial_ = path;
  partial_ += ".part";
  file_ = std::fopen(partial_.c_str(), "wb");
  if (!file_) error = CannotWrite(path_, std::strerror(errno));
  failure_ = 0;
  return file_ != nullptr;
}

void OutputFile::Write(const void* data, std::size_t size) {
  if (!file_ || failure_) return;
  errno = 0;
  if (std::fwrite(data, 1, size, file_) != size) failure_ = errno ? errno : EIO;
}

void OutputFile::Rewind() {
  if (file_ && !failure_ && std::fseek(file_, 0, SEEK_SET) != 0) failure_ = errno;
}

void OutputFile::Failed(int error_number) {
  if (!failure_) failure_ = error_number ? error_number : EIO;
}

bool OutputFile::Commit(std::string& error) {
  if (!file_) return true;
  // The buffered rest goes out in fclose: its failure is the disk's too.
  errno = 0;
  if (std::fclose(file_) != 0 && !failure_) failure_ = errno ? errno : EIO;
  file_ = nullptr;
  std::error_code ec;
  if (!failure_) {
    std::filesystem::rename(partial_, path_, ec);
    if (!ec) return true;
    failure_ = ec.value();
  }
  error = CannotWrite(path_, std::strerror(failure_));
  std::filesystem::remove(partial_, ec);
  return false;
}

void OutputFile::Abandon() {
  if (!file_) return;
  std::fclose(file_);
  file_ = nullptr;
  std::error_code ignored;
  std::filesystem::remove(partial_, ignored);
}

bool WritePng(const std::filesystem::path& path, const pc::RgbFrame& frame, std::string& error) {
  OutputFile file;
  if (!file.Open(path, error)) return false;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(frame.width);
  image.height = static_cast<png_uint_32>(frame.height);
  image.format = PNG_FORMAT_RGB;
  errno = 0;
  if (!png_image_write_to_stdio(&image, file.Stream(), 0, frame.rgb.data(), 0, nullptr)) {
    if (errno) {
      file.Failed(errno);
    } else {
      error = CannotWrite(path, image.message);
      return false;
    }
  }
  return file.Commit(error);
}

std::uint64_t WavFramesThatFit(int channels) {
  // The RIFF size counts the 36 bytes of header after it and the data.
  constexpr std::uint64_t kLargestRiffSize = 0xFFFFFFFF, kHeaderAfterRiffSize = 36;
  return (kLargestRiffSize - kHeaderAfterRiffSize) / (static_cast<std::uint64_t>(channels) * 2);
}

void WavWriter::WriteHeader() {
  const auto data_bytes = static_cast<std::uint32_t>(frames_ * static_cast<std::uint64_t>(channels_) * 2);
  std::vector<std::uint8_t> header;
  PutText(header, "RIFF");
  Put32(header, 36 + data_bytes);
  PutText(header, "WAVEfmt ");
  Put32(header, 16);
  Put16(header, 1);  // PCM
  Put16(header, static_cast<std::uint32_t>(channels_));
  Put32(header, static_cast<std::uint32_t>(rate_));
  Put32(header, static_cast<std::uint32_t>(rate_ * channels_ * 2));
  Put16(header, static_cast<std::uint32_t>(channels_ * 2));
  Put16(header, 16);
  PutText(header, "data");
  Put32(header, data_bytes);
  file_.Write(header.data(), header.size());
}

bool WavWriter::Open(const std::filesystem::path& path, int rate, int channels, std::string& error) {
  if (!file_.Open(path, error)) return false;
  path_ = path;
  channels_ = channels;
  frames_ = 0;
  rate_ = rate;
  WriteHeader();
  return true;
}

bool WavWriter::Write(const std::int16_t* samples, std::size_t frames, std::string& error) {
  if (!file_.IsOpen()) return true;
  if (frames > WavFramesThatFit(channels_) - frames_) {
    const std::uint64_t minutes = WavFramesThatFit(channels_) / static_cast<std::uint64_t>(rate_) / 60;
    error = CannotWrite(path_, "the sound runs longer than a WAV file can hold (" + std::to_string(minutes / 60) +
                                   " h " + std::to_string(minutes % 60) + " min at " + std::to_string(rate_) + " Hz)");
    file_.Failed(EFBIG);  // and Close would say so, without the reason
    return false;
  }
  // WAV data is little-endian, as is every machine this runs on; put it
  // byte by byte anyway so the file is the same everywhere.
  bytes_.clear();
  for (std::size_t i = 0; i < frames * static_cast<std::size_t>(channels_); ++i)
    Put16(bytes_, static_cast<std::uint16_t>(samples[i]));
  file_.Write(bytes_.data(), bytes_.size());
  frames_ += frames;
  return true;
}

bool WavWriter::Close(std::string& error) {
  if (!file_.IsOpen()) return true;
  file_.Rewind();
  WriteHeader();
  return file_.Commit(error);
}

bool VideoEncoder::Available() { return std::system("command -v ffmpeg >/dev/null 2>&1") == 0; }

// Frames go down the pipe at 640x400, both screens' whole multiple (ffmpeg
// reads a pipe slowly: frames of the video's size would cost more than the
// encoding), and ffmpeg scales them by nearest neighbour. x264 at a constant
// quality where the blocks' edges stay clean; "animation" suits the large
// flat areas. With its default threads the output is the same on every run;
// bitexact keeps ffmpeg's version out of the file.
bool VideoEncoder::Open(const std::filesystem::path& video_only, const VideoShape& shape, std::string& error) {
  shape_ = shape;
  next_frame_ = 0;
  piped_is_current_ = false;
  const std::string command = "ffmpeg -loglevel error -y -f rawvideo -pixel_format rgb24 -video_size " +
                              std::to_string(pc::kTextPixelWidth) + "x" + std::to_string(pc::kTextPixelHeight) +
                              " -framerate " + std::to_string(shape.fps) +
                              " -i - -vf scale=" + std::to_string(shape.width) + ":" + std::to_string(shape.height) +
                              ":flags=neighbor -c:v libx264 -preset faster -tune animation -crf 16 -pix_fmt yuv420p"
                              " -fflags +bitexact -flags:v +bitexact -f mp4 " +
                              Quoted(video_only);
  pipe_ = popen(command.c_str(), "w");
  if (!pipe_) error = "cannot start ffmpeg";
  return pipe_ != nullptr;
}

std::int64_t VideoEncoder::FramesBefore(std::int64_t retrace) const {
  // Frame k starts at k / fps seconds, retrace r at r * kTicksPerRetrace
  // ticks: the count of k with k * kTicksPerSecond < r * kTicksPerRetrace * fps.
  const std::int64_t scaled = retrace * pc::kTicksPerRetrace * shape_.fps;
  return (scaled + pc::kTicksPerSecond - 1) / pc::kTicksPerSecond;
}

// The text screen as it is; the graphics screen's pixels doubled each way.
void VideoEncoder::ToPipeSize(const pc::RgbFrame& frame) {
  constexpr int kWidth = pc::kTextPixelWidth, kHeight = pc::kTextPixelHeight;
  if (frame.width == kWidth) {
    piped_ = frame.rgb;
    return;
  }
  piped_.resize(static_cast<std::size_t>(kWidth * kHeight * 3));
  const std::size_t row_bytes = kWidth * 3;
  for (int y = 0; y < kHeight; y += 2) {
    const std::uint8_t* in = &frame.rgb[static_cast<std::size_t>(y / 2) * static_cast<std::size_t>(frame.width) * 3];
    std::uint8_t* out = &piped_[static_cast<std::size_t>(y) * row_bytes];
    for (int x = 0; x < frame.width; ++x, in += 3, out += 6) {
      std::memcpy(out, in, 3);
      std::memcpy(out + 3, in, 3);
    }
    std::memcpy(out, out - row_bytes, row_bytes);
  }
}

bool VideoEncoder::Show(std::int64_t retrace, const pc::RgbFrame& frame, bool changed, std::string& error) {
  if (!pipe_) return true;
  if (changed) piped_is_current_ = false;
  for (const std::int64_t end = FramesBefore(retrace + 1); next_frame_ < end; ++next_frame_) {
    if (!piped_is_current_) {
      ToPipeSize(frame);
      piped_is_current_ = true;
    }
    if (std::fwrite(piped_.data(), 1, piped_.size(), pipe_) == piped_.size()) continue;
    // The pipe only breaks when ffmpeg has gone (SIGPIPE is ignored).
    const int status = pclose(pipe_);
    pipe_ = nullptr;
    error = "ffmpeg ended early (status " + std::to_string(ExitStatus(status)) + ")";
    return false;
  }
  return true;
}

bool VideoEncoder::Close(std::string& error) {
  if (!pipe_) return true;
  const int status = pclose(pipe_);
  pipe_ = nullptr;
  if (status != 0) error = "ffmpeg failed while encoding the video (status " + std::to_string(ExitStatus(status)) + ")";
  return status == 0;
}

bool VideoEncoder::Mux(const std::filesystem::path& video_only, const std::filesystem::path& wav,
                       const std::filesystem::path& mp4, std::string& error) {
  std::filesystem::path partial = mp4;
  partial += ".part";
  const std::string command = "ffmpeg -loglevel error -y -i " + Quoted(video_only) + " -i " + Quoted(wav) +
                              " -c:v copy -c:a aac -b:a 192k -shortest -fflags +bitexact -flags:a +bitexact"
                              " -movflags +faststart -f mp4 " +
                              Quoted(partial);
  std::error_code ec;
  if (const int status = std::system(command.c_str()); status != 0) {
    std::filesystem::remove(partial, ec);
    error = "ffmpeg failed while adding the audio (status " + std::to_string(ExitStatus(status)) + ")";
    return false;
  }
  std::filesystem::rename(partial, mp4, ec);
  if (ec) error = CannotWrite(mp4, ec.message());
  return !ec;
}

VideoEncoder::~VideoEncoder() {
  if (pipe_) pclose(pipe_);
}

// The same hash either way; on x86 the library picks the widest vector unit
// the CPU has (its plain entry is built for the oldest), five times faster.
std::uint64_t FrameHash(const pc::RgbFrame& frame) {
#if defined(__x86_64__)
  return XXH3_64bits_dispatch(frame.rgb.data(), frame.rgb.size());
#else
  return XXH3_64bits(frame.rgb.data(), frame.rgb.size());
#endif
}

}  // namespace rec
