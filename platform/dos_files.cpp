#include "platform/dos_files.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/machine.h"
#include "platform/program.h"

namespace pc {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool IsPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of("/\\:") == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

std::optional<std::filesystem::path> FindFile(std::string_view name) {
  if (!IsPlainName(name)) return std::nullopt;
  const std::string wanted = Lower(name);
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(DosDirectory(), ec)) {
    if (Lower(entry.path().filename().string()) == wanted && entry.is_regular_file(ec))
      return entry.path();
  }
  return std::nullopt;
}

OpenFile& File(DosHandle handle) {
  auto& files = TheMachine().files;
  auto it = files.find(handle);
  if (it == files.end()) throw std::logic_error("bad DOS file handle");
  return it->second;
}

}  // namespace

void SetDosDirectory(const std::filesystem::path& directory) {
  TheMachine().directory = directory;
}

const std::filesystem::path& DosDirectory() { return TheMachine().directory; }

std::optional<DosHandle> OpenDosFile(std::string_view name) {
  const auto path = FindFile(name);
  if (!path) return std::nullopt;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return std::nullopt;
  OpenFile file;
  file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  Machine& m = TheMachine();
  const DosHandle handle = m.next_handle++;
  m.files.emplace(handle, std::move(file));
  return handle;
}

DosHandle OpenDosFileOrFail(std::string_view name) {
  if (auto handle = OpenDosFile(name)) return *handle;
  Fatal(RunError::FileNotFound, std::string(name));
}

void CloseDosFile(DosHandle handle) { TheMachine().files.erase(handle); }

std::size_t ReadDosFile(DosHandle handle, std::span<std::uint8_t> buffer) {
  OpenFile& f = File(handle);
  const std::size_t n = std::min(buffer.size(), f.bytes.size() - f.position);
  std::copy_n(f.bytes.begin() + static_cast<std::ptrdiff_t>(f.position), n, buffer.begin());
  f.position += n;
  return n;
}

std::optional<std::uint8_t> ReadDosByte(DosHandle handle) {
  OpenFile& f = File(handle);
  if (f.position >= f.bytes.size()) return std::nullopt;
  return f.bytes[f.position++];
}

std::optional<std::uint8_t> PeekDosByte(DosHandle handle) {
  OpenFile& f = File(handle);
  if (f.position >= f.bytes.size()) return std::nullopt;
  return f.bytes[f.position];
}

bool AtDosEnd(DosHandle handle) {
  const OpenFile& f = File(handle);
  return f.position >= f.bytes.size();
}

void SeekDosFile(DosHandle handle, std::uint32_t position) {
  OpenFile& f = File(handle);
  f.position = std::min<std::size_t>(position, f.bytes.size());
}

std::uint32_t DosFileSize(DosHandle handle) {
  return static_cast<std::uint32_t>(File(handle).bytes.size());
}

}  // namespace pc
