#pragma once
#include <string>
#include <vector>

namespace Kerfuzz::App {
/// `kerfuzz prefs dump | get KEY | set KEY VALUE | delete KEY` on the store at `dbPath`. Returns the exit code.
int RunPrefsCommand(const std::vector<std::string>& args, const std::string& dbPath);
}  // namespace Kerfuzz::App
