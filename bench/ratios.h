// SPDX-License-Identifier: MIT
#pragma once
// Ratios printed at the end of a benchmark run: each benchmark named here
// against its yardstick, both measured in the same run.
#include <string>

// Asks for `name`'s time per iteration divided by `yardstick`'s. Call it at
// namespace scope, as BENCHMARK is: `const bool k = CompareWith(...)`.
bool CompareWith(const std::string& name, const std::string& yardstick);
