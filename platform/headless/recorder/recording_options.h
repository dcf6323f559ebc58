// SPDX-License-Identifier: MIT
#pragma once
// What the command line asked the recorder for: the files it reads and the
// outputs it writes.
#include <filesystem>
#include <vector>

#include "platform/headless/recorder/media_files.h"

namespace rec {

struct RecordingOptions {
  std::filesystem::path keys, out, data;
  bool all_frames = false;
  long every = 0;
  std::vector<double> at;
  bool wav = false, mp4 = false;
  bool video_shaped = false;  // --fps or --size given
  VideoShape video;
  bool help = false;
};

}  // namespace rec
