// SPDX-License-Identifier: MIT
// DOS files over the host's file system: names without case, positioned reads.
#include "platform/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <limits>
#include <string>
#include <utility>

#include "platform/machine.h"
#include "platform/program.h"

namespace pc {
namespace {

// Serves DOS-style handles backed by read-only host descriptors. OpenDosFile matches a name,
// lower-cased on both sides, against the machine's directory and puts an OpenFile in the machine's
// table; the other calls find it there by handle, and erasing the entry closes the descriptor.
// Block reads and byte reads share one position per file. Byte reads go through a small window, so
// that they don't cost a system call each.
std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Keeps lookups inside the one directory: names such as "../x" or "C:x" are refused before the
// disk is touched.
bool IsPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of("/\\:") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::optional<std::filesystem::path> FindFile(std::string_view name) {
  if (!IsPlainName(name)) return std::nullopt;
  const std::string wanted = Lower(name);
  std::error_code ec;
  // A folder that can't be opened gives an empty loop, and so no match. If two names differ only
  // in case, the first one listed wins, and the listing has no set order.
  for (const auto& entry : std::filesystem::directory_iterator(DosDirectory(), ec)) {
    if (Lower(entry.path().filename().string()) == wanted && entry.is_regular_file(ec)) return entry.path();
  }
  return std::nullopt;
}

constexpr std::size_t kWindowBytes = 4096;

// DOS keeps sizes and positions in 32 bits: a larger file reads as its first
// 4 GiB less one byte.
std::uint32_t DosSize(off_t size) {
  constexpr std::uint64_t kLargest = std::numeric_limits<std::uint32_t>::max();
  if (size < 0) return 0;
  // Clamped before the cast, because a plain cast would wrap: a file of 4 GiB and 10 bytes would
  // seem to hold 10.
  return static_cast<std::uint32_t>(std::min(static_cast<std::uint64_t>(size), kLargest));
}

OpenFile& File(DosHandle handle) {
  auto& files = TheMachine().files;
  auto it = files.find(handle);
  // Reached for a handle that was never given out or is already closed.
  if (it == files.end()) throw std::logic_error("bad DOS file handle");
  return it->second;
}

}  // namespace

void SetDosDirectory(const std::filesystem::path& directory) { TheMachine().directory = directory; }

const std::filesystem::path& DosDirectory() { return TheMachine().directory; }

std::optional<DosHandle> OpenDosFile(std::string_view name) {
  const auto path = FindFile(name);
  if (!path) return std::nullopt;
  const int descriptor = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(descriptor, &info) != 0) {
    ::close(descriptor);
    return std::nullopt;
  }
  Machine& m = TheMachine();
  // Numbers count up and are not given out again on closing, so a stale handle can't reach a later
  // file.
  const DosHandle handle = m.next_handle++;
  // The OpenFile owns the descriptor from here on. The size is taken once, at opening, and later
  // growth of the file is not seen.
  m.files.emplace(handle, OpenFile(descriptor, DosSize(info.st_size)));
  if (m.host) m.host->Opened(name);
  return handle;
}

DosHandle OpenDosFileOrFail(std::string_view name) {
  if (auto handle = OpenDosFile(name)) return *handle;
  Fatal(RunError::FileNotFound, std::string(name));
}

void CloseDosFile(DosHandle handle) { TheMachine().files.erase(handle); }

std::size_t ReadDosFile(DosHandle handle, std::span<std::uint8_t> buffer) { return File(handle).Read(buffer); }

std::optional<std::uint8_t> ReadDosByte(DosHandle handle) { return File(handle).Next(); }
std::optional<std::uint8_t> PeekDosByte(DosHandle handle) { return File(handle).Peek(); }

bool AtDosEnd(DosHandle handle) {
  const OpenFile& f = File(handle);
  return f.Position() >= f.Size();
}

void SeekDosFile(DosHandle handle, std::uint32_t position) { File(handle).Seek(position); }
std::uint32_t DosFileSize(DosHandle handle) { return File(handle).Size(); }

OpenFile::OpenFile(OpenFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)),
      size_(other.size_),
      position_(other.position_),
      window_(std::move(other.window_)),
      window_start_(other.window_start_) {}

OpenFile::~OpenFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

std::size_t OpenFile::Read(std::span<std::uint8_t> buffer) {
  // Clips the request to what is left: at position 90 of 100, a 32-byte buffer gets 10. The
  // subtraction relies on the position not being past the size.
  const std::size_t wanted = std::min<std::size_t>(buffer.size(), size_ - position_);
  const std::size_t got = ReadAt(position_, buffer.first(wanted));
  position_ += static_cast<std::uint32_t>(got);
  return got;
}

std::optional<std::uint8_t> OpenFile::Peek() {
  if (position_ >= size_) return std::nullopt;
  // The window holds absolute positions, so block reads need not reset it. Filled at position 100,
  // it serves 100 to 4195 and is refilled at 4196. The first test keeps the unsigned subtraction
  // from wrapping.
  if (position_ < window_start_ || position_ - window_start_ >= window_.size()) {
    // Back to full length first, as the last fill may have cut it short; it is then trimmed to the
    // bytes that arrived.
    window_.resize(kWindowBytes);
    window_start_ = position_;
    window_.resize(ReadAt(position_, window_));
    if (window_.empty()) return std::nullopt;  // the file shrank under us
  }
  return window_[position_ - window_start_];
}

std::optional<std::uint8_t> OpenFile::Next() {
  const auto byte = Peek();
  if (byte) ++position_;
  return byte;
}

// Positioned reads leave the descriptor's own offset alone; a read error
// counts as the end of the file.
std::size_t OpenFile::ReadAt(std::uint64_t at, std::span<std::uint8_t> buffer) const {
  std::size_t done = 0;
  while (done < buffer.size()) {
    const ssize_t n = ::pread(descriptor_, buffer.data() + done, buffer.size() - done, static_cast<off_t>(at + done));
    // An interrupted call is tried again, and a short read goes round the loop for the rest.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

}  // namespace pc
