// [render] Materials by name: read from assets/config/materials.json, available only while
// their packaged texture is in the art folder, so a build without the art keeps plain colours.
#include "engine/render/material.h"
#include "engine/content/content.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace sl {
namespace {

class MaterialTest : public ::testing::Test {
protected:
    void SetUp() override {
        setAssetsDir(SL_ASSETS_DIR);
        saved = artDir();
    }
    void TearDown() override {
        setArtDir(saved);
        reloadMaterials();
    }
    std::string saved;
};

TEST_F(MaterialTest, WithoutTheExtractedArtEveryMaterialIsKnownButUnavailable) {
    setArtDir((std::filesystem::temp_directory_path() / "no-art-here").string());
    reloadMaterials();
    const Material* sand = findMaterial("sand");
    ASSERT_NE(sand, nullptr);
    EXPECT_FALSE(sand->available());
    EXPECT_GT(sand->scale, 0);
    EXPECT_EQ(findMaterial("no such material"), nullptr);
}

TEST_F(MaterialTest, WithTheArtAMaterialPointsAtItsExtractedTexture) {
    reloadMaterials();
    if (artFile("textures/sand.jpg").empty()) GTEST_SKIP() << "the art was not extracted into " << artDir();
    const Material* crate = findMaterial("crate");
    ASSERT_NE(crate, nullptr);
    ASSERT_TRUE(crate->available());
    EXPECT_TRUE(std::filesystem::exists(crate->texture.path));
    EXPECT_EQ(crate->scale, 0) << "crates keep the box's own texture coordinates";
}

}  // namespace
}  // namespace sl
