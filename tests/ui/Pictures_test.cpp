// Every picture the game's data names is made at build time under one folder scheme, and a
// picture that is missing is reported once.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "core/LevelConfig.h"
#include "engine/core/Log.h"
#include "engine/io/AssetDatabase.h"
#include "engine/render/Image.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Texture.h"
#include "engine/ui/Sprite.h"
#include "progression/SkinsConfig.h"
#include "progression/SpriteSetting.h"

namespace {

// Picture names are gathered from three JSON configs into one set, mapped to files by
// Sprite::PathOf and read as PNG from the generated folder, so a name added to the data without a
// picture fails here. The other tests pin down the naming rule that this mapping relies on, and
// what loading does when there is no file. The asset root is static state, so it is set before the
// first config is loaded.
TEST(PicturesTest, EveryPictureTheDataNamesExistsAndIsNotBlank) {
    Engine::AssetDatabase::SetRoot(KERFUZZ_ASSETS_DIR);
    std::set<std::string> names;
    const auto levels = Engine::AssetDatabase::LoadConfig<Kerfuzz::Level::LevelConfig>("configs/LevelConfig.json");
    for (const auto& l : levels->CommonLevelInfos) names.insert({l.Preview, l.Icon});
    for (const auto& b : levels->IconBackPlaces) names.insert(b);
    names.insert({levels->LoseIcon, levels->LoseBack});
    const auto skins = Engine::AssetDatabase::LoadConfig<Kerfuzz::Skins::SkinsConfig>("configs/SkinsConfig.json");
    for (const auto& s : skins->BodyColorSkins) names.insert(s.PreviewImage);
    for (const auto& s : skins->FaceSkins) names.insert(s.PreviewImage);
    for (const auto& s : skins->EmotionSkins) names.insert(s.PreviewImage);
    const auto sprites = Engine::AssetDatabase::LoadConfig<Kerfuzz::SpriteSetting>("configs/SpriteSetting.json");
    for (const auto& m : sprites->SoftMonies) names.insert(m.Icon);
    for (const auto& m : sprites->HardMonies) names.insert(m.Icon);
    names.insert({sprites->ResurrectionCoinSprite, sprites->AdSprite});
    // A field left empty in the data names no picture.
    names.erase("");
    // Guards the loop below, which would pass with nothing to check if the configs came up nearly
    // empty.
    ASSERT_GT(names.size(), 50u);
    for (const std::string& name : names) {
        const std::filesystem::path file = std::filesystem::path(KERFUZZ_GENERATED_DIR) / Engine::UI::Sprite::PathOf(name);
        Engine::Image img;
        ASSERT_TRUE(Engine::Image::ReadPng(file.string(), img)) << name << " at " << file;
        // Not one flat colour: something was drawn.
        std::set<uint32_t> colours;
        // Samples one pixel in 97, at four bytes a pixel, and stops at eight colours, since three
        // are enough to pass. The i + 3 bound keeps the last read inside the buffer.
        for (size_t i = 0; i + 3 < img.pixels.size() && colours.size() < 8; i += 4 * 97)
            colours.insert(img.pixels[i] | img.pixels[i + 1] << 8 | img.pixels[i + 2] << 16 | uint32_t(img.pixels[i + 3]) << 24);
        EXPECT_GE(colours.size(), 3u) << name;
    }
}

TEST(PicturesTest, BareNamesLiveInThePicturesFolderAndFilePathsStayAsTheyAre) {
    using Engine::UI::Sprite;
    EXPECT_EQ(Sprite::PathOf("icons/soft_money"), "pictures/icons/soft_money.png");
    EXPECT_EQ(Sprite::PathOf("preview_hex_sky"), "pictures/preview_hex_sky.png");
    EXPECT_EQ(Sprite::PathOf("characters/BodyAtlas.png"), "characters/BodyAtlas.png");
    // The dot belongs to the folder, so it isn't taken for a file extension and .png is still
    // added.
    EXPECT_EQ(Sprite::PathOf("v1.2/cover"), "pictures/v1.2/cover.png");
}

TEST(PicturesTest, AMissingPictureIsReportedOnce) {
    Engine::ScopedLogCapture log;
    // Each load must fail, not just the first; only the report is limited to one.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(Engine::UI::Sprite::Load("icons/no_such_picture").valid());
    EXPECT_EQ(log->Count(Engine::LogLevel::Error, "no_such_picture"), 1);
    // No name: no picture, and nothing to report.
    EXPECT_FALSE(Engine::UI::Sprite::Load("").valid());
    // Counts errors of any text, so the total of one is still the entry from the missing picture.
    EXPECT_EQ(log->CountLevel(Engine::LogLevel::Error), 1);
}

}  // namespace
