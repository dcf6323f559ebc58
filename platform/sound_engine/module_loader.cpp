// SPDX-License-Identifier: MIT
// LoadModule and FreeModule: a GDM file read through its DOS handle, checked,
// and handed to the player library.
#include <new>
#include <ostream>
#include <streambuf>

#include "platform/sound_engine/channel_pans.h"
#include "platform/sound_engine/engine_state.h"
#include "platform/sound_engine/module_file.h"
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

LoadCode Load(pc::DosHandle handle, std::int32_t offset, ModuleHeaderRecord& header) {
  std::vector<std::uint8_t> bytes;
  if (const LoadCode code = ReadModuleFile(handle, offset, header, bytes); code != kLoaded) return code;

  auto module = std::make_unique<openmpt::module_ext>(bytes, NullLog());
  module->set_repeat_count(-1);  // the music starts again at its end
  std::vector<std::int32_t> middle = MiddleChannels(bytes);
  CentreChannels(*module, middle);
  const std::string title = module->get_metadata("title");
  Player& p = Engine().player;
  std::unique_lock lock(p.mutex);
  SettleReader(p, lock);
  p.module = std::move(module);
  p.title = title;
  p.middle_channels = std::move(middle);
  p.module_played = false;
  p.music_on = false;
  p.marks.clear();
  DropBlocks(p);
  p.heard = {};
  return kLoaded;
}

}  // namespace
}  // namespace engine

void LoadModule(pc::DosHandle handle, std::int32_t offset, std::int16_t& flags, ModuleHeaderRecord& header) {
  using namespace engine;
  CatchUpDevice();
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
  CatchUpDevice();
  Player& p = Engine().player;
  std::unique_lock lock(p.mutex);
  SettleReader(p, lock);
  p.module.reset();
  p.title.clear();
  p.music_on = false;
  p.marks.clear();
  DropBlocks(p);
}
