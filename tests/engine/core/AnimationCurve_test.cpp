#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/AnimationCurve.h"

namespace {

using Engine::AnimationCurve;
using Engine::Keyframe;

TEST(AnimationCurve, HermiteBetweenKeysAndClampedOutside) {
    // 20 at 0 falling to 5 at 60 with the straight line's slope at both ends: the segment is that line.
    const float slope = -15.0f / 60.0f;
    const AnimationCurve line({{60, 5, slope, slope}, {0, 20, slope, slope}});  // out of order on purpose
    // Flat tangents: a smooth step, halfway at the middle, a quarter of the way in at 0.156 of the time.
    const AnimationCurve ease({{0, 0, 0, 0}, {2, 10, 0, 0}});
    struct Case {
        const AnimationCurve* curve;
        float t, expected;
    } cases[] = {
        {&line, -5, 20},  {&line, 0, 20},     {&line, 30, 12.5f}, {&line, 45, 8.75f},
        {&line, 60, 5},   {&line, 1000, 5},   {&ease, 1, 5},      {&ease, 0.5f, 1.5625f},
        {&ease, 1.5f, 8.4375f},               {&ease, 3, 10},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.curve->Evaluate(c.t), c.expected, 1e-4f) << "t=" << c.t;
    EXPECT_EQ(AnimationCurve().Evaluate(3), 0.0f);
    EXPECT_EQ(AnimationCurve({{4, 7, 0, 0}}).Evaluate(-1), 7.0f);
}

TEST(AnimationCurve, ReadsBothFormsAndRefusesBadKeysUnchanged) {
    AnimationCurve curve;
    std::string error;
    ASSERT_TRUE(curve.FromJson(nlohmann::json::parse(R"({"keys": [[0, 20], {"time": 60, "value": 5}]})"), error));
    ASSERT_EQ(curve.length(), 2);
    EXPECT_NEAR(curve.Evaluate(30), 12.5f, 1e-4f);

    for (const char* bad : {R"({"keys": 3})", R"({"keys": [[1]]})", R"({"keys": [{"time": 1}]})", R"({"points": []})",
                            R"({"keys": [["a", 1]]})"}) {
        error.clear();
        EXPECT_FALSE(curve.FromJson(nlohmann::json::parse(bad), error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
        EXPECT_EQ(curve.length(), 2) << bad;
    }
}

}  // namespace
