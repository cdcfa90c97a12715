#pragma once
#include <string>
#include <utility>
#include <vector>

namespace Kerfuzz::App {

/// `kerfuzz config`: reads the deployment settings (with `settings` from --set over them), asks both
/// online settings sheets as a start does, and prints the addresses, which sheet answered, and each
/// ad and rate-us value in force with where it came from. Exit 0, or 2 for a refused --set.
int RunConfigCommand(const std::vector<std::pair<std::string, std::string>>& settings, const std::string& assetsDir);

}  // namespace Kerfuzz::App
