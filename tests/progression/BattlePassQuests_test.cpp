// Battle-pass bar fills at the edges of a season, and the daily-quest period read from data.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "progression/BattlePassConfig.h"
#include "progression/BattlePassPanel.h"
#include "progression/DailyQuestsConfig.h"

namespace {

using Kerfuzz::BattlePass::BattlePassConfig;
using Kerfuzz::Economy::TypePrizeButtlePass;

// Builds season 1 from running totals, not widths: {100, 250, 250, 450} puts level 1 at 0 to 100,
// level 2 at 100 to 250, level 3 at no width and level 4 at 250 to 450.
BattlePassConfig Season(std::vector<int> thresholds) {
    BattlePassConfig config;
    config.CurSeason = 1;
    config.BattlePassSeasons.push_back({1, {}});
    for (int t : thresholds) config.BattlePassSeasons[0].BattlePassElements.push_back({TypePrizeButtlePass::SoftMoney, "MainSoft", t});
    return config;
}

TEST(BattlePassBar, FillsWithinALevelAndNeverDividesByAnEmptyOne) {
    const BattlePassConfig config = Season({100, 250, 250, 450});
    struct Case {
        int season, level, points;
        float fill;
    };
    // In level 2, 175 points give (175 - 100) / (250 - 100) = 0.5, while 400 would give 2 and is
    // held at 1. Level 0 and the absent season 2 give an empty bar.
    for (const Case& c : {Case{1, 1, 50, 0.5f}, Case{1, 2, 175, 0.5f}, Case{1, 2, 400, 1.0f},
                          Case{1, 3, 250, 1.0f},  // a level of no width
                          Case{1, 5, 450, 1.0f},  // the top level
                          Case{1, 0, 0, 0.0f}, Case{2, 1, 10, 0.0f}}) {
        const float fill = Kerfuzz::BattlePass::LevelProgress(config, c.season, c.level, c.points);
        EXPECT_FLOAT_EQ(fill, c.fill) << "season " << c.season << " level " << c.level << " points " << c.points;
    }
    EXPECT_EQ(config.GetExpForLevel(1, 0), 0);
    // Level 5 lies one past the four thresholds, which is answered with -1, not with a total.
    EXPECT_EQ(config.GetExpForLevel(1, 5), -1);
    EXPECT_EQ(config.GetMaxLevel(3), 0);
}

TEST(DailyQuestsConfigData, APeriodOfNoLengthIsRefusedForTheDefault) {
    for (double period : {0.0, -5.0}) {
        Kerfuzz::DailyQuests::DailyQuestsConfig config;
        from_json(nlohmann::json{{"TimeUpdate", period}, {"CountDailyQuests", 2}}, config);
        EXPECT_FLOAT_EQ(config.TimeUpdate, Kerfuzz::DailyQuests::DailyQuestsConfig::DEFAULT_TIME_UPDATE) << period;
        // Refusing the period does not discard the other values read with it.
        EXPECT_EQ(config.CountDailyQuests, 2);
    }
    Kerfuzz::DailyQuests::DailyQuestsConfig config;
    // The quest count may be left out of the data.
    from_json(nlohmann::json{{"TimeUpdate", 60}}, config);
    EXPECT_FLOAT_EQ(config.TimeUpdate, 60.0f);
}

}  // namespace
