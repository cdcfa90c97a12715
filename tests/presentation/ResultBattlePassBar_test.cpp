// The result window's battle-pass bar: where it starts and where it moves, given points already
// credited, level crossings and the thresholds of the lowest and highest levels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/ResultWindow.h"

namespace {

using Kerfuzz::UI::BattlePassBar;
using Kerfuzz::UI::BattlePassProgress;

struct Case {
    const char* name;
    BattlePassProgress progress;
    int sessionPoints;
    float startFill;
    std::string startText;
    std::vector<float> fills;
    std::string endText;
};

TEST(BattlePassBarTest, StartsWhereTheSessionBeganAndEndsAtTheCreditedPoints) {
    const std::vector<int> ladder{100, 250, 450};
    const std::vector<Case> cases = {
        // 80 now, 30 of them this session: from 50/100 to 80/100 (not 110).
        {"within a level", {0, 0, 80, ladder, ""}, 30, 0.5f, "50/100", {0.8f}, "80/100"},
        // Crossing the first target: full, then on towards the next one's.
        {"crossing a level", {0, 1, 120, ladder, ""}, 60, 0.6f, "60/100", {1.0f, 120.0f / 250}, "120/250"},
        // Past the top the threshold is -1: a full bar, no division.
        {"past the top", {0, 3, 500, {100, 250, 450, -1}, ""}, 20, 1.0f, "480", {1.0f}, "500"},
        // No level yet (threshold 0): an empty bar, no division.
        {"no season", {-1, 0, 40, {}, ""}, 40, 0.0f, "0", {0.0f}, "40"},
        // More points reported for the session than the season has: starts from 0.
        {"points beyond the count", {0, 0, 10, ladder, ""}, 50, 0.0f, "0/100", {0.1f}, "10/100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BattlePassBar bar = BattlePassBar::Of(c.progress, c.sessionPoints);
        EXPECT_FLOAT_EQ(bar.startFill, c.startFill);
        EXPECT_EQ(bar.startText, c.startText);
        ASSERT_EQ(bar.fills.size(), c.fills.size());
        for (size_t i = 0; i < c.fills.size(); ++i) EXPECT_FLOAT_EQ(bar.fills[i], c.fills[i]);
        EXPECT_EQ(bar.endText, c.endText);
    }
}

}  // namespace
