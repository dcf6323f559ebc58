// SPDX-License-Identifier: MIT
#pragma once
// Where a host program finds the demo's data files when it is not told: in
// the build, the run directory beside the programs; installed, the data
// folder of the installation, found from the program's own place so that an
// installation can be moved to another prefix.
#include <filesystem>
#include <string>

namespace pc {

// The folder that holds the running program.
std::filesystem::path ProgramDirectory();

// `program_directory`/run when that is a folder, else the installed data
// folder as seen from `program_directory` (share/xmasdemo beside bin/).
std::filesystem::path DefaultDataDirectory(const std::filesystem::path& program_directory);

// Why the demo could not read its files from `folder` ("Not a directory",
// "Too many levels of symbolic links", "Permission denied", ...), or "" when
// it can list it.
std::string FolderProblem(const std::filesystem::path& folder);

}  // namespace pc
