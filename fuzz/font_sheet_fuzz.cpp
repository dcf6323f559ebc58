// SPDX-License-Identifier: MIT
// Arbitrary bytes as the font sheet file: loading it and drawing text with it
// stays inside the page's space whatever the records say, and wherever the
// tools' metrics accept the sheet they agree with DrawText.
#include <cstdlib>
#include <span>
#include <stdexcept>
#include <string_view>

#include "fuzz_machine.h"
#include "tools/font_sheet/font_metrics.h"
#include "video/text.h"

namespace {

// A few glyph codes, blanks, a carriage return, a control code and a code
// past any sheet: short, as a record may hold 65025 pixels.
constexpr std::string_view kText = "Ha! \x01~\r\xff";
constexpr std::string_view kLine = "Hark, la!";

void CheckMetricsAgree(const std::uint8_t* data, std::size_t size) {
  if (size < 7) return;
  const std::size_t length = std::min<std::size_t>(data[5] | (data[6] << 8), size - 7);
  fontmetrics::FontMetrics font;
  try {
    font = fontmetrics::ParseSheet(std::span(data + 7, length));
  } catch (const std::runtime_error&) {
    return;
  }
  const fontmetrics::TextMeasure m = fontmetrics::MeasureText(font, kLine);
  if (!m.missing.empty() || !m.FitsFrom(0)) return;
  std::int16_t x = 0, y = 180;
  DrawText(Shared().BackPageAddress, x, y, kLine, 128);
  if (x != m.width || y != 180) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::RunOnFile("TIMES.BSV", data, size, [data, size] {
    LoadFontSheet();
    for (auto [x0, y0] : {std::pair{0, 180}, std::pair{315, -1}}) {
      std::int16_t x = static_cast<std::int16_t>(x0), y = static_cast<std::int16_t>(y0);
      DrawText(Shared().FrontPageAddress, x, y, kText, 63);
    }
    CheckMetricsAgree(data, size);
  });
  return 0;
}
