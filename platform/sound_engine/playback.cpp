// SPDX-License-Identifier: MIT
// Playback: the render side that fills the device, and the operations the
// demo calls to start, stop, fade and follow the music.
#include <algorithm>
#include <cmath>
#include <system_error>

#include "platform/sound_engine/channel_pans.h"
#include "platform/sound_engine/engine_state.h"
#include "sound/engine.h"

namespace engine {
namespace {

// Marks older than this are long heard: about 24 s of audio at 44.1 kHz.
constexpr std::size_t kMaxMarks = 2048;
constexpr int kVolumeRampsPerSecond = 100;  // a volume change takes 10 ms
constexpr int kFullVolume = 63;

// Rounds half away from zero, then clamps as integers: branch-free, so the
// compiler turns it into vector code. The library's float output comes from
// 32-bit fixed point and stays within +-16, far inside int.
inline int Round(float v) { return static_cast<int>(v + std::copysign(0.5f, v)); }

inline std::int16_t Quantise16(float v) {
  return static_cast<std::int16_t>(std::clamp(Round(v * 32767.0f), -32767, 32767));
}

// The 8-bit card: its samples have only 256 steps, the host still gets 16 bits.
inline std::int16_t Quantise8(float v) {
  return static_cast<std::int16_t>(std::clamp(Round(v * 127.0f), -127, 127) * 256);
}

// Whole blocks of a fixed size are what the compiler vectorises at -O2.
constexpr std::size_t kVectorBlock = 16;

template <std::int16_t (*Quantise)(float)>
void ConvertAtGain(const float* __restrict in, std::int16_t* __restrict out, std::size_t samples, float gain) {
  std::size_t s = 0;
  for (; s + kVectorBlock <= samples; s += kVectorBlock)
    for (std::size_t k = 0; k < kVectorBlock; ++k) out[s + k] = Quantise(in[s + k] * gain);
  for (; s < samples; ++s) out[s] = Quantise(in[s] * gain);
}

// The frames of a volume ramp one by one, the rest at the reached gain.
template <std::int16_t (*Quantise)(float)>
void Convert(Player& p, const float* in, std::int16_t* out, std::size_t frames) {
  const auto channels = static_cast<std::size_t>(p.format.channels);
  std::size_t i = 0;
  for (; i < frames && p.ramp_left > 0; ++i) {
    p.gain = --p.ramp_left == 0 ? p.target_gain : p.gain + p.gain_step;
    for (std::size_t c = 0; c < channels; ++c) out[i * channels + c] = Quantise(in[i * channels + c] * p.gain);
  }
  ConvertAtGain<Quantise>(in + i * channels, out + i * channels, (frames - i) * channels, p.gain);
}

Position ModulePosition(const openmpt::module_ext& module) {
  return {static_cast<std::uint8_t>(module.get_current_order()), static_cast<std::uint8_t>(module.get_current_row())};
}

void ReadBlock(openmpt::module_ext& module, const pc::AudioFormat& format, Block& block) {
  const auto channels = static_cast<std::size_t>(format.channels);
  block.samples.resize(Block::kFrames * channels);
  const std::size_t got = channels == 2
                              ? module.read_interleaved_stereo(format.rate, Block::kFrames, block.samples.data())
                              : module.read(format.rate, Block::kFrames, block.samples.data());
  std::fill(block.samples.begin() + static_cast<std::ptrdiff_t>(got * channels), block.samples.end(), 0.0f);
  block.end = ModulePosition(module);
}

Block SpareBlock(Player& p) {
  Block block;
  if (!p.spare.empty()) {
    block.samples = std::move(p.spare.back());
    p.spare.pop_back();
  }
  return block;
}

void AwaitReader(Player& p, std::unique_lock<std::mutex>& lock, std::size_t blocks);

// Delivers up to `frames` frames, at most the rest of the front block, and
// gives how many.
std::size_t Deliver(Player& p, std::unique_lock<std::mutex>& lock, std::int16_t* out, std::size_t frames) {
  const auto channels = static_cast<std::size_t>(p.format.channels);
  if (!p.output_on || !p.music_on || !p.module) {
    std::fill_n(out, frames * channels, std::int16_t{0});
    p.frames += frames;
    return frames;
  }
  if (p.blocks.empty()) AwaitReader(p, lock, (frames + Block::kFrames - 1) / Block::kFrames);
  if (p.blocks.empty()) {
    p.blocks.push_back(SpareBlock(p));
    ReadBlock(*p.module, p.format, p.blocks.back());
    p.module_played = true;
  }
  Block& block = p.blocks.front();
  const std::size_t n = std::min(frames, Block::kFrames - p.delivered);
  const float* in = block.samples.data() + p.delivered * channels;
  if (p.format.bits == 8) {
    Convert<Quantise8>(p, in, out, n);
  } else {
    Convert<Quantise16>(p, in, out, n);
  }
  p.frames += n;
  p.delivered += n;
  if (p.delivered == Block::kFrames) {
    p.marks.push_back({p.frames, block.end});
    while (p.marks.size() > kMaxMarks) {
      p.heard = p.marks.front().position;
      p.marks.pop_front();
    }
    p.spare.push_back(std::move(block.samples));
    p.blocks.pop_front();
    p.delivered = 0;
  }
  return n;
}

// Whether the reader should read while fewer than `limit` blocks wait. An
// unplayed module stays at its start, which StartMusic counts on to leave it
// there.
bool BlockWanted(const Player& p, std::size_t limit) {
  return p.module && p.music_on && p.module_played && p.blocks.size() < limit;
}

// Blocks the reader reads between two takings of the lock: the pulls take
// it too, and fewer hand-offs leave both sides more time for the music.
// A few blocks are still far less than anyone waits for at once.
constexpr std::size_t kReadBatch = 4;

// The reader fills the queue, then sleeps until half of it is delivered;
// one who waits for it is woken once, when what it waits for is there:
// waking either for every block would cost more than the reads.
void ReadAhead(std::stop_token stop, Player& p) {
  std::unique_lock lock(p.mutex);
  bool filling = true;
  const auto wanted = [&] { return BlockWanted(p, filling ? p.ahead_blocks : p.ahead_blocks / 2); };
  std::vector<Block> batch;
  while (p.reader_changed.wait(lock, stop, wanted)) {
    filling = true;
    const std::size_t count = std::min(kReadBatch, p.ahead_blocks - p.blocks.size());
    while (batch.size() < count) batch.push_back(SpareBlock(p));
    openmpt::module_ext& module = *p.module;
    const pc::AudioFormat format = p.format;
    p.reading = true;
    lock.unlock();
    for (Block& block : batch) ReadBlock(module, format, block);
    lock.lock();
    p.reading = false;
    for (Block& block : batch) p.blocks.push_back(std::move(block));
    batch.clear();
    filling = p.blocks.size() < p.ahead_blocks;
    if (p.waiting && (p.blocks.size() >= p.awaited || !wanted())) p.reader_changed.notify_all();
  }
}

// A pull that finds no block read waits for the reader to read the blocks
// it needs, and a few retraces' more so that the next pulls need not wait,
// unless the reader is not going to read: then the pull reads them itself.
void AwaitReader(Player& p, std::unique_lock<std::mutex>& lock, std::size_t blocks) {
  if (p.ahead_blocks == 0) return;
  p.waiting = true;
  p.awaited = std::min(std::max(blocks, p.ahead_blocks / 8), p.ahead_blocks);
  p.reader_changed.notify_all();  // a reader asleep starts
  p.reader_changed.wait(
      lock, [&p] { return p.blocks.size() >= p.awaited || (!p.reading && !BlockWanted(p, p.ahead_blocks)); });
  p.waiting = false;
  p.awaited = 0;
}

Position HeardPosition() {
  const auto device = CatchUpDevice();
  // Asked before locking: a host may lock its audio thread to answer.
  const std::uint64_t played = device ? device->output->FramesPlayed() : 0;
  Player& p = Engine().player;
  std::lock_guard lock(p.mutex);
  while (!p.marks.empty() && p.marks.front().end_frame <= played) {
    p.heard = p.marks.front().position;
    p.marks.pop_front();
  }
  return p.heard;
}

}  // namespace

void DropBlocks(Player& p) {
  for (Block& block : p.blocks) p.spare.push_back(std::move(block.samples));
  p.blocks.clear();
  p.delivered = 0;
}

void SettleReader(Player& p, std::unique_lock<std::mutex>& lock) {
  if (!p.reading) return;
  p.waiting = true;
  p.reader_changed.wait(lock, [&p] { return !p.reading; });
  p.waiting = false;
}

// About 3 s at 44.1 kHz, 1 MB of samples: the show's thread needs the music
// unevenly (a pause of seconds at once, then busy frames that need little),
// and a queue this deep lets the reader work through the busy stretches
// instead of waiting with a full queue while the show draws.
constexpr std::size_t kAheadBlocks = 512;

// Without a thread (out of memory for its stack) the music is read as it is
// pulled: the same sound, only slower to make.
void StartReader(Player& p) {
  try {
    p.reader = std::jthread(ReadAhead, std::ref(p));
  } catch (const std::system_error&) {
    return;
  }
  std::lock_guard lock(p.mutex);
  p.ahead_blocks = kAheadBlocks;
}

void StopReader(Player& p) {
  {
    std::lock_guard lock(p.mutex);
    p.ahead_blocks = 0;  // no pull waits for it from now on
  }
  p.reader = {};  // asks it to stop and waits
}

void PullAudio(std::int16_t* out, std::size_t frames) {
  Player& p = Engine().player;
  bool wake_reader = false;
  while (frames > 0) {
    std::unique_lock lock(p.mutex);
    const std::size_t n = Deliver(p, lock, out, frames);
    out += n * static_cast<std::size_t>(p.format.channels);
    frames -= n;
    wake_reader = BlockWanted(p, p.ahead_blocks / 2);
  }
  if (wake_reader) p.reader_changed.notify_all();
}

}  // namespace engine

std::int32_t StartOutput(std::uint8_t /*channels*/, std::uint8_t /*setting*/) {
  using namespace engine;
  constexpr std::int32_t kNoDevice = 6;
  if (!CatchUpDevice()) return kNoDevice;
  Player& p = Engine().player;
  std::lock_guard lock(p.mutex);
  p.output_on = true;
  return 0;
}

void StartMusic() {
  using namespace engine;
  CatchUpDevice();
  Player& p = Engine().player;
  std::unique_lock lock(p.mutex);
  if (!p.module) return;
  SettleReader(p, lock);
  if (p.module_played) {
    DropBlocks(p);
    p.module->set_position_seconds(0.0);
    CentreChannels(*p.module, p.middle_channels);
  }
  p.module->set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, p.interpolation_taps);
  p.module->set_render_param(openmpt::module::RENDER_STEREOSEPARATION_PERCENT, p.separation);
  p.music_on = true;
  p.marks.clear();
  p.heard = ModulePosition(*p.module);
  p.reader_changed.notify_all();
}

void SetMusicVolume(std::uint8_t volume) {
  using namespace engine;
  CatchUpDevice();
  Player& p = Engine().player;
  std::lock_guard lock(p.mutex);
  p.target_gain = static_cast<float>(std::min<int>(volume, kFullVolume)) / kFullVolume;
  p.ramp_left = std::max(1, p.format.rate / kVolumeRampsPerSecond);
  p.gain_step = (p.target_gain - p.gain) / static_cast<float>(p.ramp_left);
}

// Any argument only asks: the position is never moved from here.
std::uint8_t CurrentOrder(std::uint8_t /*query*/) { return engine::HeardPosition().order; }

std::uint8_t CurrentRow() { return engine::HeardPosition().row; }

void StopMusic() {
  using namespace engine;
  CatchUpDevice();
  Player& p = Engine().player;
  std::lock_guard lock(p.mutex);
  p.music_on = false;
}

void StopOutput() {
  using namespace engine;
  CatchUpDevice();
  Player& p = Engine().player;
  std::lock_guard lock(p.mutex);
  p.output_on = false;
}
