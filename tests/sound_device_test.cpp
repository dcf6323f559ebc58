// SPDX-License-Identifier: MIT
// The device choice screen, the driver's loading and its error messages.
#include "sound/sound_device.h"

#include <algorithm>

#include "platform/keyboard.h"
#include "platform/program.h"
#include "platform/sound_engine/driver_record.h"
#include "platform/sound_engine/engine_state.h"
#include "platform/vga.h"
#include "test_machine.h"

namespace {

// Length of one fade in retraces. With a key already waiting, the screen costs one fade in and one
// fade out, 2 * 64 = 128 retraces.
constexpr std::int64_t kFade = 64;
constexpr const char* kRefusal = "A sound card is required for this demo...";

// Each test calls Prepare first, since it boots the machine afresh and puts the screen's files and
// the driver file in place. The tests then check what the code leaves behind in the machine and in
// err_.
class SoundDeviceChoice : public TestMachine {
 protected:
  // The choice screen: a picture of colour 7 and a palette whose entry i is
  // (i, i, i) mod 64; then the machine in the mode the intro leaves.
  void Prepare(const std::string& keys) {
    Boot(keys);
    // Seven header bytes stand before the pixels. The last two, read low byte first, are 0xFA00 =
    // 64000, the number of pixel bytes that follow.
    std::vector<std::uint8_t> image = {0xFD, 0x00, 0xA0, 0x00, 0x00, 0x00, 0xFA};
    image.resize(7 + 64000, 7);
    WriteFile("SNDCARD.BSV", image);
    std::vector<std::uint8_t> rgb(768);
    // Three bytes in a row share one value: bytes 600 to 602 belong to entry 200 and hold 200 % 64
    // = 8, which the check of the saved palette relies on.
    for (int i = 0; i < 768; ++i) rgb[i] = static_cast<std::uint8_t>(i / 3 % 64);
    WriteFile("SNDCARD.PAL", rgb);
    WriteFile("DRIVER.MSE", engine::DriverFile());
    pc::SetVideoMode(pc::VideoMode::Graphics);
  }

  bool DacAllBlack() {
    const auto& rgb = pc::CurrentDac().rgb;
    return std::all_of(rgb.begin(), rgb.end(), [](std::uint8_t c) { return c == 0; });
  }

  std::string LastTextLine() {
    const auto& t = pc::CurrentTextScreen();
    // A finished line leaves the cursor at column 0 of the next row, so the text is then one row
    // up. Something must have been printed before: row 0, column 0 has no row above it.
    const int row = t.column == 0 ? t.row - 1 : t.row;
    std::string line;
    for (int c = 0; c < pc::kTextColumns; ++c) line += static_cast<char>(t.cells[row * pc::kTextColumns + c].character);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an
    // empty string.
    return line.substr(0, line.find_last_not_of(' ') + 1);
  }
};

TEST_F(SoundDeviceChoice, EachKeyPicksItsDriverAfterTheFadeIn) {
  for (const auto& device : engine::kOutputDevices) {
    Prepare(std::string("3 ") + device.key + "\n");
    SelectSoundCard();
    EXPECT_EQ(SoundDevice().DriverOffset, static_cast<std::int32_t>(device.offset)) << device.key;
    // The key comes at 3 s, inside retrace 210; the fade out follows.
    EXPECT_EQ(Retraces(), pc::RetraceIndex(pc::SecondsToTicks(3.0)) + kFade) << device.key;
    EXPECT_TRUE(DacAllBlack()) << device.key;
    // The fade out blackens the DAC but leaves the picture in video memory; 63999 is its last
    // pixel.
    EXPECT_EQ(pc::VideoMemory()[0], 7);
    EXPECT_EQ(pc::VideoMemory()[63999], 7);
    EXPECT_EQ(SavedPalette().SavedGreen(200), 200 % 64);
  }
}

TEST_F(SoundDeviceChoice, AKeyAlreadyWaitingIsTakenAsSoonAsTheScreenIsUp) {
  Prepare("0 5\n0 3\n");
  pc::TheMachine().host->PollKeys(pc::TheMachine().keys);  // typed during the intro
  SelectSoundCard();
  EXPECT_EQ(SoundDevice().DriverOffset, 0);
  EXPECT_EQ(Retraces(), 2 * kFade);
  EXPECT_EQ(pc::ReadKey(), "3");  // the second key stays
}

TEST_F(SoundDeviceChoice, AnyOtherKeyEndsInTextModeWithTheRefusal) {
  for (const char* key : {"Esc", "Space", "Enter", "a", "0", "7", "9", "Up", "Left", "F1", "F12"}) {
    Prepare(std::string("1 ") + key + "\n");
    EXPECT_EQ(pc::RunProgram(SelectSoundCard), 1) << key;
    EXPECT_EQ(pc::CurrentVideoMode(), pc::VideoMode::Text) << key;
    EXPECT_EQ(LastTextLine(), kRefusal) << key;
    EXPECT_EQ(err_.str(), std::string(kRefusal) + "\n") << key;
    EXPECT_EQ(SoundDevice().DriverOffset, 0) << key;
  }
}

TEST_F(SoundDeviceChoice, LoadSoundDriverReturnsOnSuccessAndEndsWithTheCodesMessage) {
  Prepare("");
  SoundDevice().DriverOffset = 12278;
  EXPECT_EQ(pc::RunProgram(LoadSoundDriver), 0);
  EXPECT_EQ(err_.str(), "");
  EXPECT_EQ(pc::CurrentVideoMode(), pc::VideoMode::Graphics);

  struct Case {
    std::int32_t offset;
    bool driver_file;
    const char* message;
  };
  const Case cases[] = {
      {1, true, "MSE has invalid identification string (corrupt/non-existant)"},
      {0, false, "Unknown error on MSE startup 42"},
  };
  for (const Case& c : cases) {
    Prepare("");
    // This has to follow Prepare, which writes the file. A missing file gives code 42, a wrong
    // offset in a present file code 10.
    if (!c.driver_file) std::filesystem::remove(directory_ / "DRIVER.MSE");
    SoundDevice().DriverOffset = c.offset;
    EXPECT_EQ(pc::RunProgram(LoadSoundDriver), 1);
    EXPECT_EQ(err_.str(), std::string(c.message) + "\n");
    EXPECT_EQ(pc::CurrentVideoMode(), pc::VideoMode::Graphics);  // no mode switch first
  }
}

TEST_F(SoundDeviceChoice, EveryDriverCodeHasItsMessage) {
  // The codes without a text of their own share one message with the number added. A blank goes
  // before the number unless it is negative: 42 gives "startup 42", -3 gives "startup-3".
  const std::vector<std::pair<std::int16_t, std::string>> cases = {
      {1, "Base I/O address autodetection failure"},
      {2, "IRQ level autodetection failure"},
      {3, "DMA channel autodetection failure"},
      {4, "DMA channel not supported"},
      {5, "Unknown error on MSE startup 5"},
      {6, "Sound device does not respond"},
      {7, "Memory control blocks destroyed"},
      {8, "Insufficient memory for mixing buffers"},
      {9, "Insufficient memory for MSE file"},
      {10, "MSE has invalid identification string (corrupt/non-existant)"},
      {11, "MSE disk read failure"},
      {12, "MVSOUND.SYS not loaded (required for PAS use)"},
      {13, "Unknown error on MSE startup 13"},
      {42, "Unknown error on MSE startup 42"},
      {-3, "Unknown error on MSE startup-3"},
  };
  for (const auto& [code, message] : cases) EXPECT_EQ(DriverErrorMessage(code), message) << code;
}

TEST_F(SoundDeviceChoice, EngineLoadDriverPassesTheSettingsAndKeepsTheDetectValues) {
  Prepare("");
  std::int16_t port = -1, irq = 255, dma = 255;
  EXPECT_EQ(EngineLoadDriver("DRIVER.MSE", 23414, 44, 4096, port, irq, dma), 0);
  // One byte past a record's start there is no identification, hence 10. Getting 10 and not 42
  // also shows that the lower-case name found the file.
  EXPECT_EQ(EngineLoadDriver("driver.mse", 23415, 44, 4096, port, irq, dma), 10);
  EXPECT_EQ(EngineLoadDriver("NONE.MSE", 0, 44, 4096, port, irq, dma), 42);
  EXPECT_EQ(port, -1);
  EXPECT_EQ(irq, 255);
  EXPECT_EQ(dma, 255);
}

}  // namespace
