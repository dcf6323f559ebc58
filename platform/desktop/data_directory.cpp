// SPDX-License-Identifier: MIT
// The program's folder from /proc/self/exe, and the data folder from it.
#include "platform/desktop/data_directory.h"

#include <system_error>

namespace pc {

std::filesystem::path ProgramDirectory() {
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path() : program.parent_path();
}

std::filesystem::path DefaultDataDirectory(const std::filesystem::path& program_directory) {
  const std::filesystem::path beside = program_directory / "run";
  std::error_code ec;
  if (std::filesystem::is_directory(beside, ec)) return beside;
  // XMAS_DATA_FROM_BIN is the install rules' data folder relative to their
  // program folder (set by the build).
  return (program_directory / XMAS_DATA_FROM_BIN).lexically_normal();
}

std::string FolderProblem(const std::filesystem::path& folder) {
  // Opening it for listing finds every reason at once, and never throws.
  std::error_code ec;
  const std::filesystem::directory_iterator listing(folder, ec);
  return ec ? ec.message() : "";
}

}  // namespace pc
