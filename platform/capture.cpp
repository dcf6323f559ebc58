#include "platform/capture.h"

#include "platform/machine.h"

namespace pc {

RgbFrame CaptureGraphics() {
  const Machine& m = TheMachine();
  std::array<std::uint8_t, 768> expanded;
  for (std::size_t i = 0; i < expanded.size(); ++i) expanded[i] = ExpandComponent(m.dac.rgb[i]);
  RgbFrame frame{kScreenWidth, kScreenHeight, {}};
  frame.rgb.resize(static_cast<std::size_t>(kScreenWidth * kScreenHeight * 3));
  for (int p = 0; p < kScreenWidth * kScreenHeight; ++p) {
    const std::size_t entry = m.video[static_cast<Offset>(p)] * 3u;
    for (std::size_t c = 0; c < 3; ++c) frame.rgb[3 * static_cast<std::size_t>(p) + c] = expanded[entry + c];
  }
  return frame;
}

}  // namespace pc
