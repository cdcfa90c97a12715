#pragma once
// Clears every engine registry around a test that builds objects or steps frames.
#include <gtest/gtest.h>

#include "engine/core/Loop.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/dispatch/UpdateDispatcher.h"
#include "engine/routines/Routines.h"
#include "engine/core/Runtime.h"

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        Engine::ResetRuntime();
    }
};
