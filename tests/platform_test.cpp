// SPDX-License-Identifier: MIT
// The PC we provide: key scripts, waits, files, text, modes, drawing, the end.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

#include "platform/dos_files.h"
#include "platform/keyboard.h"
#include "platform/program.h"
#include "platform/vga.h"
#include "tables/table.h"
#include "test_machine.h"

namespace {

using Platform = TestMachine;

TEST(KeyScript, ParsesNamesAndRejectsBadLines) {
  // Covers a comment, a blank line, times out of order, a key name in lower case and a line ending
  // in CR LF.
  const auto keys = pc::ParseKeyScript("# device\n2.5 5\n\n1 Enter\n3 up\n3 F12\n4 Esc\r\n");
  ASSERT_EQ(keys.size(), 5u);
  EXPECT_EQ(keys[0].key, "\r");  // sorted by time
  EXPECT_EQ(keys[0].at, pc::kTicksPerSecond);
  EXPECT_EQ(keys[1].key, "5");
  // Both this key and F12 come at 3 seconds; keys with equal times keep the order of the script.
  EXPECT_EQ(keys[2].key, pc::ExtendedKey(72));
  EXPECT_EQ(keys[3].key, pc::ExtendedKey(static_cast<char>(134)));
  EXPECT_EQ(keys[4].key, "\x1b");
  // In turn: a time that is no number, an unknown key name, a negative time, no key, and a word
  // too many.
  for (const char* bad : {"x Enter\n", "1 Bogus\n", "-1 a\n", "1\n", "1 a b\n"})
    EXPECT_THROW(pc::ParseKeyScript(bad), std::invalid_argument) << bad;
  // The upper limit itself is allowed; 86400.5 in the list below is not.
  EXPECT_EQ(pc::ParseKeyScript("86400 a\n").at(0).at, pc::SecondsToTicks(86400));
  // Times that are no number of seconds, or more than a day, name their line.
  for (const char* time : {"nan", "-nan", "inf", "-inf", "infinity", "86400.5", "1e300", "-0.5"}) {
    try {
      pc::ParseKeyScript("0.5 5\n" + std::string(time) + " Enter\n");
      ADD_FAILURE() << time << " was taken";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()),
                "key script line 2: the time must be from 0 to 86400 seconds, got \"" + std::string(time) + "\"");
    }
  }
}

TEST_F(Platform, AnEmptyPollReturnsAtOnceButSpinningJumpsToTheNextKey) {
  Boot("2 a\n");
  // One empty poll costs no time, so a program may look for a key in passing without moving the
  // clock.
  EXPECT_EQ(pc::ReadKey(), "");
  EXPECT_EQ(Now(), 0);
  std::string key;
  // Repeated empty polls count as waiting. The clock then goes straight to the key's time, which
  // is why the loop ends at exactly 2 seconds.
  while ((key = pc::ReadKey()).empty()) {
  }
  EXPECT_EQ(key, "a");
  EXPECT_EQ(Now(), 2 * pc::kTicksPerSecond);
}

// The stop is thrown once: a wait for a key in an exit handler returns at
// once, with no key and no time passed.
TEST_F(Platform, WaitingForAKeyTheScriptNeverGivesStopsTheRun) {
  bool handler_returned = false;
  // No clock reading is negative, so -1 would show that the handler never ran.
  pc::Ticks stopped_at = -1;
  const int code = pc::RunProgram([&] {
    pc::AtProgramExit([&] {
      stopped_at = Now();
      pc::KeyQueue keys;
      // A second throw here would skip the next line and leave handler_returned false.
      host_->WaitForKey(keys, pc::kForever);
      handler_returned = keys.empty() && Now() == stopped_at;
    });
    // Moves the clock off zero, so that stopped_at proves the stop came at the current time.
    pc::PauseSeconds(1);
    while (pc::ReadKey().empty()) {
    }
  });
  EXPECT_EQ(code, 2);
  EXPECT_TRUE(handler_returned);
  EXPECT_EQ(stopped_at, pc::kTicksPerSecond);
  const std::string err = err_.str();
  EXPECT_NE(err.find("no more keys"), std::string::npos);
  // The first and last places found are the same, so the message was printed once.
  EXPECT_EQ(err.find("no more keys"), err.rfind("no more keys"));
}

TEST_F(Platform, PausesEndEarlyOnANewKeyOnlyAndLeaveItQueued) {
  Boot("0 x\n1.5 y\n");
  pc::PauseSeconds(2);  // "x" was waiting: only "y" ends the pause
  EXPECT_EQ(Now(), pc::SecondsToTicks(1.5));
  // The pause consumed neither key: both come out afterwards, in order of arrival.
  EXPECT_EQ(pc::ReadKey(), "x");
  EXPECT_EQ(pc::ReadKey(), "y");
  pc::PauseSeconds(2);
  // With no key left to cut it short, the pause runs its full length: 1.5 + 2 = 3.5.
  EXPECT_EQ(Now(), pc::SecondsToTicks(3.5));
}

TEST_F(Platform, FilesMatchWithoutCaseAndOnlyPlainNames) {
  WriteFile("Hark.TXT", std::string("ab"));
  const auto h = pc::OpenDosFile("hark.txt");
  ASSERT_TRUE(h);
  EXPECT_EQ(pc::DosFileSize(*h), 2u);
  EXPECT_EQ(pc::ReadDosByte(*h), 'a');
  // Peeking does not advance the file, so the read after it gives the same byte.
  EXPECT_EQ(pc::PeekDosByte(*h), 'b');
  EXPECT_EQ(pc::ReadDosByte(*h), 'b');
  EXPECT_TRUE(pc::AtDosEnd(*h));
  // A read at the end gives an empty result, which differs from a byte of value 0.
  EXPECT_FALSE(pc::ReadDosByte(*h));
  pc::CloseDosFile(*h);
  // Names with a directory or drive part are refused, even when the plain name in them exists.
  for (const char* name : {"../Hark.TXT", "./hark.txt", "C:hark.txt", "", "nothere"})
    EXPECT_FALSE(pc::OpenDosFile(name)) << name;
}

TEST_F(Platform, TextOutputIsMirroredAndColoursMapThroughTheAttributes) {
  pc::SetTextColour(2);
  pc::PrintLine("Hello");
  pc::PrintErrorLine("Oops");
  EXPECT_EQ(out_.str(), "Hello\n");
  EXPECT_EQ(err_.str(), "Oops\n");
  const auto& t = pc::CurrentTextScreen();
  EXPECT_EQ(t.cells[0].character, 'H');
  // The low four bits of the attribute hold the text colour.
  EXPECT_EQ(t.cells[0].attribute & 15, 2);
  // One row for each line printed: error lines go to the same screen as normal ones, though they
  // are mirrored to a different stream.
  EXPECT_EQ(t.row, 2);
  // A text colour is not itself a DAC index: colour 6 is shown through entry 20.
  EXPECT_EQ(pc::TextColourToDacEntry(6), 20);
  EXPECT_EQ(pc::TextColourToDacEntry(14), 62);
  EXPECT_EQ(pc::CurrentDac().rgb[3 * 20 + 1], 21);  // brown: green at 1/3
}

TEST_F(Platform, ModeSwitchClearsAndLoadsTheModePalette) {
  // Set before the switch, so the 0 read afterwards proves that the switch clears the memory.
  pc::VideoMemory()[10] = 5;
  pc::SetVideoMode(pc::VideoMode::Graphics);
  EXPECT_EQ(pc::VideoMemory()[10], 0);
  const auto& rgb = pc::CurrentDac().rgb;
  // Entry n starts at 3 * n, with red, green and blue in that order; 3 * 31 + 2 is the blue of
  // entry 31.
  EXPECT_EQ(rgb[3 * 15], 63);      // white
  EXPECT_EQ(rgb[3 * 31 + 2], 63);  // end of the grey ramp
  EXPECT_EQ(rgb[3 * 32 + 2], 63);  // the hue circle starts at blue
  EXPECT_EQ(rgb[3 * 40], 63);      // red
  EXPECT_EQ(rgb[3 * 44 + 1], 63);  // yellow
  EXPECT_EQ(rgb[3 * 255], 0);
}

TEST_F(Platform, CircleAndFillMakeASolidDisc) {
  pc::SetVideoMode(pc::VideoMode::Graphics);
  pc::DrawCircle(159, 99, 7, 63);
  // The fill starts at the centre and uses the outline's own value, so disc and outline read
  // alike.
  pc::FloodFill(159, 99, 63, 63);
  EXPECT_EQ(pc::ReadPixel(159, 99), 63);
  EXPECT_EQ(pc::ReadPixel(165, 99), 63);
  // Radius 7 gives a half height of 7 * 5 / 6, about 5.8. Five rows up is inside the disc; seven
  // rows up, at y = 92, is outside.
  EXPECT_EQ(pc::ReadPixel(159, 94), 63);
  EXPECT_EQ(pc::ReadPixel(168, 99), 0);
  EXPECT_EQ(pc::ReadPixel(159, 92), 0);  // the disc is 5/6 as high as wide
}

TEST_F(Platform, CircleOutlinesAreMirrorSymmetric) {
  for (int r = 1; r <= 12; ++r) {
    // Setting the mode again clears the circle of the previous radius.
    pc::SetVideoMode(pc::VideoMode::Graphics);
    pc::DrawCircle(100, 100, r, 63);
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) {
        const int p = pc::ReadPixel(100 + dx, 100 + dy);
        ASSERT_EQ(p, pc::ReadPixel(100 - dx, 100 + dy)) << "radius " << r << " at " << dx << "," << dy;
        ASSERT_EQ(p, pc::ReadPixel(100 + dx, 100 - dy)) << "radius " << r << " at " << dx << "," << dy;
      }
    // A blank screen would pass the symmetry checks too; this one needs the outline to reach the
    // full radius sideways.
    EXPECT_EQ(pc::ReadPixel(100 + r, 100), 63) << r;
  }
}

TEST_F(Platform, ProgramEndRunsExitHandlersLatestFirst) {
  std::string order;
  const int code = pc::RunProgram([&] {
    pc::AtProgramExit([&] { order += "a"; });
    pc::AtProgramExit([&] { order += "b"; });
    pc::EndProgram(0);
  });
  EXPECT_EQ(code, 0);
  // Handler a was registered first and runs last.
  EXPECT_EQ(order, "ba");
}

TEST_F(Platform, FatalReportWaitsForAKeyWhenOneCanCome) {
  Boot("5 q\n");
  const int code = pc::RunProgram([] { pc::Fatal(pc::RunError::InputPastEndOfFile, "ReadLyrics"); });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(err_.str(), "Input past end of file\nin ReadLyrics\nHit any key to return to system\n");
  // The report stayed up until the key at 5 seconds arrived.
  EXPECT_EQ(Now(), 5 * pc::kTicksPerSecond);
}

// Faults the demo does not test for end through the same report, not abort.
TEST_F(Platform, EveryOtherFaultEndsThroughTheFatalReport) {
  struct Case {
    std::function<void()> fault;
    const char* text;
  };
  const Case cases[] = {
      {[] { throw std::bad_alloc(); }, "Out of memory\n"},
      {[] {
         Table<int, 0, 3> t;
         // The table's indexes run from 0 to 3, so 4 is just past the end.
         t(4) = 1;
       },
       "Range check error\nin table index out of range\n"},
      {[] { throw std::runtime_error("odd"); }, "Runtime error\nin odd\n"},
  };
  for (const Case& c : cases) {
    // Each case needs its own key to answer the report, and the checks below expect the clock and
    // the error text to start afresh.
    Boot("1 q\n");
    bool handler_ran = false;
    const int code = pc::RunProgram([&] {
      pc::AtProgramExit([&] { handler_ran = true; });
      c.fault();
    });
    EXPECT_EQ(code, 1) << c.text;
    EXPECT_TRUE(handler_ran) << c.text;
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // report begins with the text.
    EXPECT_EQ(err_.str().rfind(c.text, 0), 0u) << err_.str();
    EXPECT_NE(err_.str().find("Hit any key to return to system\n"), std::string::npos);
    EXPECT_EQ(Now(), pc::kTicksPerSecond) << c.text;
  }
}

}  // namespace
