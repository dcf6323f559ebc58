// SPDX-License-Identifier: MIT
// DrawText of one lyric line with the real font sheet, as the song scene
// draws it into the band at the bottom of the page.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "sequence/demo_main.h"
#include "tables/shared_state.h"
#include "video/text.h"

namespace {

void LoadSheetFromRunDirectory() {
  std::ifstream in(std::string(XMAS_RUN_DIR) + "/Times.bsv", std::ios::binary);
  const std::vector<std::uint8_t> image{std::istreambuf_iterator<char>(in), {}};
  SharedState& s = Shared();
  for (std::size_t i = 7; i < image.size(); ++i) s.FontSheet.bytes[i - 7] = image[i];
}

void BM_DrawTextLyricLine(benchmark::State& state) {
  ResetShowState();
  LoadSheetFromRunDirectory();
  constexpr std::string_view kLine = "Deck the halls with boughs of holly, ";
  for (auto _ : state) {
    std::int16_t x = 0, y = 180;
    DrawText(Shared().FrontPageAddress, x, y, kLine, 63);
    benchmark::DoNotOptimize(x);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kLine.size()));
}
BENCHMARK(BM_DrawTextLyricLine);

}  // namespace
