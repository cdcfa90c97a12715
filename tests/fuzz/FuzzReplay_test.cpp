// Every fuzz target runs its seed corpus and the inputs that once crashed it, in every build (the
// sanitizer pass included), so a fault that was fixed stays fixed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzTarget.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFuzzDir = fs::path(KERFUZZ_FIXTURES_DIR).parent_path() / "fuzz";

std::vector<fs::path> InputsOf(const std::string& folder, const std::string& target) {
    std::vector<fs::path> inputs;
    const fs::path dir = kFuzzDir / folder / target;
    if (fs::is_directory(dir))
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.is_regular_file()) inputs.push_back(entry.path());
    return inputs;
}

TEST(FuzzReplay, EveryTargetRunsItsSeedsAndPastCrashes) {
    ASSERT_FALSE(KerfuzzFuzz::Targets().empty());
    for (const auto& [name, target] : KerfuzzFuzz::Targets()) {
        const auto seeds = InputsOf("corpus", name);
        EXPECT_FALSE(seeds.empty()) << name << " has no seed corpus";
        auto inputs = seeds;
        for (auto& crash : InputsOf("regressions", name)) inputs.push_back(std::move(crash));
        for (const auto& input : inputs) {
            SCOPED_TRACE(input.string());
            std::ifstream file(input, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            target(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        }
    }
}

}  // namespace
