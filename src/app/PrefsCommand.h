#pragma once
#include <string>
#include <vector>

namespace Kerfuzz::App {

/// `kerfuzz prefs dump | get KEY | set KEY VALUE | delete KEY` on the preferences of `dataDir`
/// (`defaultDataDir`: the folder was not given on the command line). Exit 0 done, 1 failed (no such
/// key, a damaged or unreadable store, a game running on the folder), 2 a value the key can't hold.
int RunPrefsCommand(const std::vector<std::string>& args, const std::string& dataDir, bool defaultDataDir);

}  // namespace Kerfuzz::App
