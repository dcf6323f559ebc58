// SPDX-License-Identifier: MIT
// Data files of gigabytes: the readers take what they need where they need
// it, so the show goes on (or ends with its message) in the memory of a
// normal run. The files are sparse, so they cost no disk.
#include <sys/resource.h>

#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "platform/program.h"
#include "scene_fixtures.h"
#include "sequence/demo_main.h"
#include "test_machine.h"

namespace {

constexpr std::uintmax_t kGiB = 1ull << 30;

// The largest resident size of this process so far; a file read whole would
// put gigabytes here.
std::uintmax_t PeakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<std::uintmax_t>(usage.ru_maxrss) * 1024;
}

class HugeFiles : public TestMachine {
 protected:
  void Grow(const std::string& name, std::uintmax_t size) {
    if (!std::filesystem::exists(directory_ / name)) WriteFile(name, std::string());
    std::filesystem::resize_file(directory_ / name, size);
  }
};

TEST_F(HugeFiles, ReadsAreMadeWhereTheyAreAskedAndSizesStopAt32Bits) {
  Grow("BIG.DAT", 3 * kGiB);
  {
    std::fstream f(directory_ / "BIG.DAT", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(3 * kGiB - 2));
    f.write("xy", 2);
  }
  Grow("HUGE.DAT", 5 * kGiB);
  const pc::DosHandle big = pc::OpenDosFileOrFail("big.dat");
  const pc::DosHandle huge = pc::OpenDosFileOrFail("huge.dat");
  EXPECT_EQ(pc::DosFileSize(big), 3 * kGiB);
  EXPECT_EQ(pc::DosFileSize(huge), 0xFFFFFFFFu);  // DOS's largest size
  pc::SeekDosFile(big, static_cast<std::uint32_t>(3 * kGiB - 3));
  std::vector<std::uint8_t> tail(8, 0xEE);
  EXPECT_EQ(pc::ReadDosFile(big, tail), 3u);
  EXPECT_EQ(tail, (std::vector<std::uint8_t>{0, 'x', 'y', 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
  pc::SeekDosFile(big, static_cast<std::uint32_t>(3 * kGiB - 1));
  EXPECT_EQ(pc::ReadDosByte(big), 'y');
  EXPECT_TRUE(pc::AtDosEnd(big));
  pc::CloseDosFile(big);
  pc::CloseDosFile(huge);
  EXPECT_LT(PeakResidentBytes(), kGiB);
}

// Each data file of the show in turn grows to 3 GB behind its real contents.
// The readers of pictures, palettes, the font and the driver take only their
// bytes, and the show comes to the menu as always; a lyric file's record runs
// into a line that cannot end, and a module is too large to be one.
TEST_F(HugeFiles, EachRoleGrownTo3GBPlaysOrEndsWithItsMessage) {
  struct Case {
    const char* file;
    const char* keys;
    int exit_code;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"SNDCARD.PAL", "0.5 5\n", 2, "no more keys"},         {"SNDCARD.BSV", "0.5 5\n", 2, "no more keys"},
      {"Times.bsv", "0.5 5\n", 2, "no more keys"},           {"DRIVER.MSE", "0.5 5\n", 2, "no more keys"},
      {"deck.txt", "0.5 5\n12 Enter\n", 1, "Out of memory"}, {"Mainmenu.gdm", "0.5 5\n", 1, "Module is corrupt"},
  };
  for (const Case& c : cases) {
    Boot(c.keys);
    for (const auto& entry : std::filesystem::directory_iterator(XMAS_RUN_DIR))
      fixture::CopyRunFile(directory_, entry.path().filename().string());
    Grow(c.file, 3 * kGiB);
    EXPECT_EQ(pc::RunProgram(DemoMain), c.exit_code) << c.file << err_.str();
    EXPECT_NE((out_.str() + err_.str()).find(c.message), std::string::npos)
        << c.file << ": " << out_.str() << err_.str();
  }
  EXPECT_LT(PeakResidentBytes(), kGiB);
}

}  // namespace
