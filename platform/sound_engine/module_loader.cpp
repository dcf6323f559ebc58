// LoadModule and FreeModule: a GDM file read through its DOS handle, checked,
// and handed to the player library.
#include <algorithm>
#include <new>
#include <optional>
#include <ostream>
#include <streambuf>

#include "platform/sound_engine/engine_state.h"
#include "platform/sound_engine/gdm_check.h"
#include "sound/engine.h"

namespace engine {
namespace {

// The library logs its loading steps; the engine reports by code instead.
class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
};

std::ostream& NullLog() {
  static NullBuffer buffer;
  static std::ostream log(&buffer);
  return log;
}

// What is behind the offset, for modules no larger than kLargestModule; a
// larger one is not read at all.
std::optional<std::vector<std::uint8_t>> ReadFrom(pc::DosHandle handle, std::int32_t offset) {
  const std::uint32_t size = pc::DosFileSize(handle);
  if (offset < 0 || static_cast<std::uint32_t>(offset) > size) return std::vector<std::uint8_t>{};
  if (size - static_cast<std::uint32_t>(offset) > kLargestModule) return std::nullopt;
  std::vector<std::uint8_t> bytes(size - static_cast<std::uint32_t>(offset));
  pc::SeekDosFile(handle, static_cast<std::uint32_t>(offset));
  bytes.resize(pc::ReadDosFile(handle, bytes));
  return bytes;
}

LoadCode Load(pc::DosHandle handle, std::int32_t offset, ModuleHeaderRecord& header) {
  header.fill(0);
  const auto read = ReadFrom(handle, offset);
  if (!read) return kCorrupt;
  const std::vector<std::uint8_t>& bytes = *read;
  std::copy_n(bytes.begin(), std::min(bytes.size(), kGdmHeaderSize), header.begin());
  if (const LoadCode code = CheckGdm(bytes); code != kLoaded) return code;

  auto module = std::make_unique<openmpt::module>(bytes, NullLog());
  module->set_repeat_count(-1);  // the music starts again at its end
  Player& p = Engine().player;
  std::lock_guard lock(p.mutex);
  p.module = std::move(module);
  p.module_played = false;
  p.music_on = false;
  p.marks.clear();
  p.heard = {};
  return kLoaded;
}

}  // namespace
}  // namespace engine

void LoadModule(pc::DosHandle handle, std::int32_t offset, std::int16_t& flags,
                ModuleHeaderRecord& header) {
  using namespace engine;
  LiveDevice();
  try {
    flags = Load(handle, offset, header);
  } catch (const std::bad_alloc&) {
    flags = kOutOfMemory;
  } catch (const std::exception&) {
    flags = kCorrupt;  // the library refused the file
  }
}

void FreeModule() {
  using namespace engine;
  LiveDevice();
  Player& p = Engine().player;
  std::lock_guard lock(p.mutex);
  p.module.reset();
  p.music_on = false;
  p.marks.clear();
}
