// SPDX-License-Identifier: MIT
// xmasdemo's options and help text, read in GNU style.
#include "platform/sdl/command_line.h"

#include <charconv>
#include <ostream>
#include <string>

#include "platform/desktop/data_directory.h"

namespace pc {
namespace {

// Turns the program's arguments into a CommandLine and decides whether the show starts.
// ReadCommandLine drives it: ParseCommandLine fills the options and hands back an error line
// without printing, and ReadCommandLine then prints and picks the exit code. Errors come before
// help, help before version, and the default data folder is checked last, so help and version
// still answer when that folder is missing.
constexpr int kMaxScale = 16;

// The range 1 to 16 under --scale is written out by hand, so it has to change together with
// kMaxScale; the error text in ParseCommandLine follows the constant.
constexpr char kHelp[] =
    "A self-running Christmas music demo by Quaro, in the style of the early-nineties\n"
    "PC demo scene: the 320x200 256-colour VGA screen in a window, a menu of three\n"
    "carols, each with its tracker music and its words in step, over eight\n"
    "real-time effects. The exit entry shows the credits.\n"
    "\n"
    "Options:\n"
    "  --fullscreen   start in full screen\n"
    "  --window       start in a window (the default)\n"
    "  --scale N      a window of N times 320x240, N from 1 to 16, or the largest\n"
    "                 that fits the desktop when that is smaller (default: the\n"
    "                 largest that fits nine tenths of the desktop)\n"
    "  --data DIR     the folder of the demo's data files (default: the run\n"
    "                 directory beside this program, else the installed data folder)\n"
    "  --help         this text\n"
    "  --version      the program's name and version\n"
    "\n"
    "Keys:\n"
    "  1 to 6         on the device screen: the sound device (6: no sound)\n"
    "  Up, Down       in the menu: move between the carols and Exit\n"
    "  Enter          in the menu: start the carol, or the credits from Exit\n"
    "  Esc            during a carol: back to the menu\n"
    "  any key        on a title or credit picture: move on\n"
    "  Alt+Enter      full screen on and off\n"
    "  any key        on the last text screen: close the window\n"
    "  Ctrl+C         end the demo (so does closing the window)\n";

// A whole number from 1 to kMaxScale, or nullopt.
std::optional<int> Scale(const std::string& text) {
  int n = 0;
  // from_chars stops at the first character that is not part of the number, so the test on `end`
  // is what refuses "3x" and "2.5". Empty text and a leading space or plus sign fail through `ec`.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc{} || end != text.data() + text.size() || n < 1 || n > kMaxScale) return std::nullopt;
  return n;
}

}  // namespace

std::string ParseCommandLine(int argc, const char* const* argv, CommandLine& options) {
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i];
    // GNU style: "--scale 3" and "--scale=3" alike.
    std::optional<std::string> value;
    // The split is at the first equals sign, so "--data=a=b" gives the folder "a=b". The value is
    // copied out before the name is cut short.
    if (const auto equals = name.find('='); name.starts_with("--") && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
    }
    const bool takes_value = name == "--scale" || name == "--data";
    if (value && !takes_value) return "option " + name + " takes no value";
    if (takes_value && !value) {
      if (i + 1 >= argc) return "option " + name + " needs a value";
      // The next argument is taken whatever it looks like: "--scale --help" makes "--help" the
      // value, which Scale refuses. Moving `i` on keeps the loop from reading the value as an
      // option.
      value = argv[++i];
    }

    if (name == "--help" || name == "-h") {
      options.help = true;
    } else if (name == "--version") {
      options.version = true;
    } else if (name == "--fullscreen" || name == "--window") {
      options.window.fullscreen = name == "--fullscreen";  // the last one counts
    } else if (name == "--scale") {
      const std::optional<int> scale = Scale(*value);
      if (!scale)
        return "bad value \"" + *value + "\" for --scale: a whole number from 1 to " + std::to_string(kMaxScale) +
               " is needed";
      options.window.scale = *scale;
    } else if (name == "--data") {
      // "--data=" gets here with an empty value. It must be refused, because ReadCommandLine takes
      // an empty path to mean that no folder was given.
      if (value->empty()) return "option --data needs a folder";
      options.data = *value;
    } else if (name.starts_with("-")) {
      return "unknown option " + name;
    } else {
      return "unexpected argument \"" + name + "\"";
    }
  }
  return "";
}

std::optional<int> ReadCommandLine(int argc, const char* const* argv, CommandLine& options, std::ostream& out,
                                   std::ostream& err) {
  std::string error = ParseCommandLine(argc, argv, options);
  if (error.empty() && !options.data.empty()) {
    // A folder named by the user is checked before help and version are answered, so a bad one
    // ends with code 2 even beside --help.
    if (const std::string problem = FolderProblem(options.data); !problem.empty())
      error = "bad value \"" + options.data.string() + "\" for --data: " + problem;
  }
  if (!error.empty()) {
    err << "xmasdemo: " << error << "\n" << kUsageLine << "\n";
    return 2;
  }
  // Filled in before the help branch, which prints this path.
  if (options.data.empty()) options.data = DefaultDataDirectory(ProgramDirectory());
  if (options.help) {
    out << kUsageLine << "\n" << kHelp << "\nThe data files are read from " << options.data.string() << "\n";
    return 0;
  }
  if (options.version) {
    out << "xmasdemo " << XMAS_VERSION << "\n";
    return 0;
  }
  // A folder from --data has already passed this check above; here it is the default that can
  // fail.
  if (const std::string problem = FolderProblem(options.data); !problem.empty()) {
    err << "xmasdemo: no data folder at " << options.data.string() << " (" << problem
        << "); give one with --data DIR\n";
    return 2;
  }
  return std::nullopt;
}

}  // namespace pc
