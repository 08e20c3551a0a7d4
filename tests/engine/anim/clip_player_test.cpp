// [anim] clip playback: cross-fades, wrap modes, layers, field curves and clips from scene data.
#include "engine/anim/clip_player.h"
#include "engine/anim/anim_system.h"
#include "engine/content/content.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace sl {
namespace {

// Frame counts below are times at this rate: 9 frames are 0.15 s, 15 are 0.25 s, 30 are half a
// second and 75 are 1.25 s.
constexpr double kFrame = 1.0 / 60.0;

// Stands in for the camera component whose kick amounts the camera clips drive.
class KickProbe : public Component {
    SL_COMPONENT(KickProbe)
public:
    float CameraPitchAmt = 0;
    // A field that exists and is described but has the wrong type, so the tests can tell "not a
    // float" from "no such field".
    int notAFloat = 0;
    // Curves name their target as text, such as "KickProbe.CameraPitchAmt". Describing the fields
    // is what lets that text be matched to a member.
    static void describe(Describe<KickProbe>& d) { d.SL_FIELD(CameraPitchAmt).SL_FIELD(notAFloat); }
};

std::shared_ptr<const AnimClip> clip(const std::string& text) {
    auto c = std::make_shared<AnimClip>();
    std::string error;
    // EXPECT is used because ASSERT cannot leave a function that returns a value. A clip that
    // fails to parse marks the test as failed, and the caller still gets a non-null pointer.
    EXPECT_TRUE(AnimClip::parse(text, "test clip", *c, error)) << error;
    return c;
}

// A 1 s clip moving the node along x from `from` to `to`.
std::shared_ptr<const AnimClip> slide(const char* name, float from, float to, const char* wrap = "default") {
    // fmt reads single braces as placeholders, so the braces of the JSON itself are doubled. The
    // arguments fill name, wrap, then the x of the first and last key.
    return clip(fmt::format(R"({{"name": "{}", "wrap": "{}", "curves": [
        {{"property": "position", "keys": [[0, [{}, 0, 0]], [1, [{}, 0, 0]]]}}]}})",
                            name, wrap, from, to));
}

// A 1 s clip holding the node at x = `x`.
std::shared_ptr<const AnimClip> hold(const char* name, float x) { return slide(name, x, x, "loop"); }

class ClipPlayerTest : public ::testing::Test {
protected:
    // The classes are registered before any component is added or any curve is bound by class
    // name.
    void SetUp() override {
        ClassRegistry::get().add<KickProbe>();
        registerAnimComponents();
        node = engine.createObject("Camera");
        player = node->addComponent<ClipPlayer>();
    }
    void step(int frames = 1) { engine.runFrames(frames, kFrame); }
    float x() const { return node->localPosition().x; }

    Engine engine;
    Object* node = nullptr;
    ClipPlayer* player = nullptr;
};

TEST_F(ClipPlayerTest, CrossFadeReachesFullWeightAtItsTime) {
    player->addClip(hold("A", 0));
    player->addClip(hold("B", 10));
    player->play("A");
    step();
    EXPECT_FLOAT_EQ(x(), 0);

    player->crossFade("B", 0.3f);
    // The fade takes 0.3 s, which is 18 frames. After 9 of them both weights are 0.5, so x is 0.5
    // * 0 + 0.5 * 10 = 5.
    step(9);  // half way
    EXPECT_NEAR(player->state("B")->weight, 0.5f, 1e-4);
    EXPECT_NEAR(player->state("A")->weight, 0.5f, 1e-4);
    EXPECT_NEAR(x(), 5.0f, 1e-3);
    step(9);
    EXPECT_NEAR(player->state("B")->weight, 1.0f, 1e-4);
    EXPECT_NEAR(x(), 10.0f, 1e-3);
    // "B" has its full weight after 18 frames. "A" is checked only one frame later, so the test
    // does not fix whether it stops in the very frame in which the fade ends.
    step();
    EXPECT_TRUE(player->isPlaying("B"));
    EXPECT_FALSE(player->isPlaying("A")) << "the faded-out clip stops";
}

TEST_F(ClipPlayerTest, CrossFadeFromNothingBlendsFromTheRestPose) {
    // The node's own position becomes the rest pose, so it is moved away from zero to make its
    // share of the blend visible.
    node->setLocalPosition({2, 0, 0});
    player->addClip(hold("B", 12));
    player->crossFade("B", 0.5f);
    // 15 frames are half of the 0.5 s fade. Nothing else is playing, so the other half of the
    // weight goes to the rest pose: 0.5 * 2 + 0.5 * 12 = 7.
    step(15);
    EXPECT_NEAR(x(), 7.0f, 1e-3);
}

TEST_F(ClipPlayerTest, WrapModesAtTheEnd) {
    struct Case {
        const char* wrap;
        bool playing;
        float normalized;
        float x;
    };
    const Case cases[] = {
        {"loop", true, 0.25f, 2.5f},   // 1.25 s into a 1 s clip wraps to 0.25
        {"clamp", true, 1.0f, 10.0f},  // holds the last frame and keeps playing
        {"once", false, 0.0f, 10.0f},  // shows the last frame, then stops and rewinds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wrap);
        player->stop();
        // Adding a clip under a name already in use puts the new one in its place, so each pass
        // plays "S" with its own wrap mode. The stop before it keeps the last case from running
        // on.
        player->addClip(slide("S", 0, 10, c.wrap));
        player->play("S");
        // 75 frames are 1.25 s, a quarter second past the end of the 1 s clip, where the three
        // modes differ.
        step(75);
        EXPECT_EQ(player->isPlaying("S"), c.playing);
        EXPECT_NEAR(player->state("S")->normalizedTime(), c.normalized, 1e-3);
        // For "once" the time is back at 0 while x is still 10: stopping rewinds the clock but
        // leaves the node in the last pose.
        EXPECT_NEAR(x(), c.x, 1e-3);
    }
}

TEST_F(ClipPlayerTest, PlayerDefaultWrapAppliesToClipsThatNameNone) {
    player->setDefaultWrap(WrapMode::Loop);
    // The clip's wrap is "default", so it takes the mode set on the player. After 90 frames, 1.5
    // s, a looping clip stands at 0.5; one without looping would have ended.
    player->addClip(slide("S", 0, 10));
    player->play("S");
    step(90);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_NEAR(player->state("S")->normalizedTime(), 0.5f, 1e-3);
}

TEST_F(ClipPlayerTest, NegativeSpeedPlaysBackwardsFromTheEnd) {
    player->addClip(slide("Lower", 0, 10, "clamp"));
    ClipState* s = player->state("Lower");
    // Starting the fade does not rewind the clip, so the time set here is where the backwards
    // playback begins. Left at 0, it would have nowhere to go.
    s->setNormalizedTime(1);
    s->speed = -2;
    // Far shorter than a frame, so the clip has its full weight from the first step and the pose
    // shows this clip alone.
    player->crossFade("Lower", 0.00025f);
    // 0.25 s at speed -2 moves the time by -0.5, from 1 to 0.5.
    step(15);  // 0.25 s at double speed backwards
    EXPECT_NEAR(s->normalizedTime(), 0.5f, 1e-3);
    // Another half second would carry the time to -0.5. Clamp holds it at 0, so it works at the
    // start of a clip as well as at the end.
    step(30);
    EXPECT_NEAR(s->normalizedTime(), 0.0f, 1e-6);
    EXPECT_NEAR(x(), 0.0f, 1e-3);
}

TEST_F(ClipPlayerTest, HigherLayerPlaysOverLowerOne) {
    player->addClip(hold("walk", 1));
    player->addClip(hold("shoot", 7));
    // The layer has to be set before both clips are played: on one shared layer, playing "shoot"
    // would stop "walk".
    player->state("walk")->layer = -1;
    player->play("walk");
    player->play("shoot");  // another layer: walk keeps playing underneath
    step();
    EXPECT_TRUE(player->isPlaying("walk"));
    // The result is 7 and not something between 1 and 7, because a higher layer at full weight
    // leaves nothing for the layers below.
    EXPECT_NEAR(x(), 7.0f, 1e-4);
    player->stop("shoot");
    step();
    // "walk" was never stopped, only covered, so its pose returns as soon as the upper clip is
    // gone.
    EXPECT_NEAR(x(), 1.0f, 1e-4);
}

TEST_F(ClipPlayerTest, StopAllStopsOtherLayersToo) {
    player->addClip(hold("idle", 1));
    player->addClip(hold("CameraLand", 3));
    player->state("idle")->layer = -1;
    player->play("idle");
    // The default mode would leave "idle" alone because it sits on another layer. StopAll reaches
    // across layers.
    player->crossFade("CameraLand", 0.35f, PlayMode::StopAll);
    // The fade of 0.35 s ends after 21 frames, so 25 frames are enough for "idle" to be faded out
    // and stopped.
    step(25);
    EXPECT_FALSE(player->isPlaying("idle"));
    EXPECT_TRUE(player->isPlaying("CameraLand"));
}

TEST_F(ClipPlayerTest, FloatCurveDrivesAComponentField) {
    auto* probe = node->addComponent<KickProbe>();
    // The value rises from 0 to 4 in the first half second. After 15 frames, half way between
    // those keys, the field reads 2, and after 30 frames it stands on the middle key at 4.
    player->addClip(clip(R"({"name": "CameraJump", "curves": [
        {"property": "KickProbe.CameraPitchAmt", "keys": [[0, 0], [0.5, 4], [1, 0]]}]})"));
    player->play("CameraJump");
    step(15);
    EXPECT_NEAR(probe->CameraPitchAmt, 2.0f, 1e-3);
    step(15);
    EXPECT_NEAR(probe->CameraPitchAmt, 4.0f, 1e-3);
}

TEST_F(ClipPlayerTest, CurvesThatCannotBindAreSkippedWithAReason) {
    node->addComponent<KickProbe>();
    struct Case {
        const char* curve;
        const char* reason;
    };
    // One case for each way a binding can fail: wrong field type, unknown field, unknown class and
    // unknown child. The reason must name the culprit so that a content author can find it.
    const Case cases[] = {
        {R"({"property": "KickProbe.notAFloat", "keys": [[0, 1]]})", "'KickProbe.notAFloat' is not a float field"},
        {R"({"property": "KickProbe.missing", "keys": [[0, 1]]})", "'KickProbe' has no field 'missing'"},
        {R"({"property": "NoSuchClass.x", "keys": [[0, 1]]})", "no component class 'NoSuchClass'"},
        {R"({"path": "Gun", "property": "position", "keys": [[0, [1, 2, 3]]]})", "no child 'Gun'"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so a message logged by an earlier case cannot satisfy this
        // one.
        log::Capture cap;
        player->addClip(clip(std::string(R"({"name": "Bad", "curves": [)") + c.curve + "]}"));
        EXPECT_TRUE(cap.contains(c.reason)) << c.reason;
        // Only the curve is dropped. The clip itself is added and plays, so one bad curve does not
        // disable the rest of an animation.
        EXPECT_TRUE(player->play("Bad"));
        step();  // plays without touching anything
    }
}

TEST_F(ClipPlayerTest, ChildPathsAndRotationCurves) {
    // The child is in place before the clip is added, because paths are looked up at that moment:
    // the test above finds its "no child" message right after addClip().
    Object* gun = engine.createObject("Gun");
    gun->setParent(node, false);
    player->addClip(clip(R"({"name": "Tilt", "wrap": "clamp", "curves": [
        {"path": "Gun", "property": "rotation", "keys": [[0, [0, 0, 0]], [1, [0, 90, 0]]]}]})"));
    player->play("Tilt");
    step(30);
    // Half way through a turn of 90 degrees is 45. The tolerance is wider than elsewhere because
    // the angle is read back out of the node's rotation.
    EXPECT_NEAR(gun->localEuler().y, 45.0f, 0.05f);
}

TEST_F(ClipPlayerTest, UnknownClipIsRefusedAndLoggedOnce) {
    log::Capture cap;
    EXPECT_FALSE(player->play("Nope"));
    EXPECT_FALSE(player->crossFade("Nope"));
    // Two different calls asked for the same unknown name and one line was logged. A game that
    // asks every frame therefore does not flood the log.
    EXPECT_EQ(cap.count("has no clip 'Nope'"), 1u);
}

TEST_F(ClipPlayerTest, GameTimeStandsStillAtTimeScaleZero) {
    player->addClip(slide("S", 0, 10, "clamp"));
    player->play("S");
    // Frames still run, but they carry no game time, so the clip stays at its first key.
    engine.time().timeScale = 0;
    step(30);
    EXPECT_NEAR(player->state("S")->time, 0.0f, 1e-6);
    // Switched on in the middle of playing. The time then goes from 0 to 0.5, so the half second
    // that passed while the clip stood still is not made up.
    player->unscaledTime = true;
    step(30);
    EXPECT_NEAR(player->state("S")->time, 0.5f, 1e-3);
}

TEST(AnimClipParse, BadClipsExplainThemselves) {
    struct Case {
        const char* json;
        const char* message;
    };
    // The messages say where in the clip the problem lies, by curve and key number. A misspelt
    // setting such as "lenght" is an error too, since ignoring it would hide the mistake.
    const Case cases[] = {
        {R"({"name": "x", "curves": [{"property": "wobble", "keys": [[0, 1]]}]})",
         "curve 0: unknown property 'wobble'"},
        {R"({"name": "x", "curves": [{"property": "position", "keys": [[0, 1]]}]})", "key 0: expected [x, y, z]"},
        {R"({"name": "x", "curves": [{"property": "A.b", "keys": [[1, 0], [0, 1]]}]})", "times must not go backwards"},
        {R"({"name": "x", "wrap": "bounce"})", "'wrap' is one of"},
        {R"({"name": "x", "lenght": 2})", "unknown setting 'lenght'"},
    };
    for (const Case& c : cases) {
        AnimClip out;
        std::string error;
        EXPECT_FALSE(AnimClip::parse(c.json, "anim/x.json", out, error)) << c.json;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // The second argument of parse() is only a label for messages; here it has to appear in
        // each error.
        EXPECT_NE(error.find("anim/x.json"), std::string::npos) << error;
    }
}

TEST(AnimClipParse, LengthDefaultsToLastKey) {
    AnimClip c;
    std::string error;
    ASSERT_TRUE(AnimClip::parse(R"({"name": "x", "curves": [{"property": "A.b", "keys": [[0, 0], [0.4, 1]]},
        {"property": "scale", "keys": [[0, [1,1,1]], [0.7, [2,2,2]]]}]})",
                                "x", c, error))
        << error;
    // The clip gives no length. Its curves end at 0.4 and 0.7, and the later one decides. The
    // class "A" need not exist, because parsing does not bind curves.
    EXPECT_FLOAT_EQ(c.length, 0.7f);
}

class ClipSceneData : public ::testing::Test {
protected:
    void SetUp() override {
        registerAnimComponents();
        // The assets folder is one setting for the whole process, so the old value is kept for
        // TearDown.
        saved = assetsDir();
        // The process id keeps test runs going on at the same time out of each other's folder.
        dir = std::filesystem::temp_directory_path() / ("sl_anim_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "anim");
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before anything reads it. It has no "name" on purpose: the naming rule is tested with
        // it.
        std::ofstream(dir / "anim" / "camera_land.json")
            << R"({"wrap": "once", "curves": [{"property": "position", "keys": [[0, [0,0,0]], [0.5, [0,-1,0]]]}]})";
        setAssetsDir(dir.string());
    }
    void TearDown() override {
        // Later tests in the same process would otherwise look for their assets in the folder
        // deleted on the next line.
        setAssetsDir(saved);
        std::filesystem::remove_all(dir);
    }
    std::string saved;
    std::filesystem::path dir;
    Engine engine;
};

TEST_F(ClipSceneData, ClipsFromFilesAndInline) {
    std::string error;
    // Three ways to give a clip: a bare file path, a file with a name of its own, and curves
    // written in place. The same file is used twice, so the entries differ only by name.
    Object* o = buildFromText(engine, R"({"name": "Cam", "components": [{"type": "ClipPlayer",
        "wrapMode": "loop",
        "clips": ["anim/camera_land.json",
                  {"file": "anim/camera_land.json", "name": "CameraJump"},
                  {"name": "Idle", "curves": [{"property": "position", "keys": [[0, [0,0,0]]]}]}],
        "defaultClip": "Idle"}]})",
                              error);
    ASSERT_NE(o, nullptr) << error;
    auto* p = o->getComponent<ClipPlayer>();
    ASSERT_EQ(p->states().size(), 3u);
    EXPECT_NE(p->state("camera_land"), nullptr) << "a file without a name is named after the file";
    EXPECT_NE(p->state("CameraJump"), nullptr);
    // The default clip starts with the first frame, not while the object is being built.
    engine.runFrames(1, kFrame);
    EXPECT_TRUE(p->isPlaying("Idle")) << "the default clip plays at start";
    EXPECT_EQ(p->defaultWrap(), WrapMode::Loop);
    EXPECT_EQ(wrapModeName(p->state("camera_land")->wrapMode), std::string("once")) << "the clip's own wrap wins";
}

TEST_F(ClipSceneData, MissingClipFileIsAContentErrorNamingTheFile) {
    std::string error;
    Object* o = buildFromText(
        engine, R"({"name": "Cam", "components": [{"type": "ClipPlayer", "clips": ["anim/missing.json"]}]})", error);
    // One bad clip fails the whole build: there is no half-built object, only the error, which
    // names both the file and the field "clips".
    EXPECT_EQ(o, nullptr);
    EXPECT_NE(error.find("anim/missing.json"), std::string::npos) << error;
    EXPECT_NE(error.find("clips"), std::string::npos) << error;
}

TEST_F(ClipSceneData, ClipPathsMayNotLeaveTheAssets) {
    std::string error;
    Object* o = buildFromText(
        engine, R"({"name": "Cam", "components": [{"type": "ClipPlayer", "clips": ["../etc/passwd"]}]})", error);
    EXPECT_EQ(o, nullptr);
    // The path is refused for leading out of the folder, which is a different message from the one
    // for a file that cannot be found.
    EXPECT_NE(error.find("stay inside"), std::string::npos) << error;
}

}  // namespace
}  // namespace sl

namespace sl {
namespace {

TEST_F(ClipSceneData, ContentCheckFindsBrokenAnimFiles) {
    std::ofstream(dir / "anim" / "broken.json")
        << R"({"name": "x", "curves": [{"property": "wobble", "keys": [[0, 1]]}]})";
    // A file with "states" is checked as a state graph and not as a clip, so its error speaks of
    // the state whose transition leads nowhere.
    std::ofstream(dir / "anim" / "popup.json") << R"({"states": [{"name": "A", "transitions": [{"to": "B"}]}]})";
    std::vector<std::string> problems;
    EXPECT_FALSE(checkAnimFolder(dir.string(), problems));
    // The folder also holds the valid clip from SetUp, so exactly two problems means that good
    // files add none. The list follows the order of the file names, broken before popup.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("anim/broken.json: curve 0: unknown property"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("anim/popup.json: state 'A'"), std::string::npos) << problems[1];
}

TEST(ShippedAnimFiles, AllParse) {
    std::vector<std::string> problems;
    EXPECT_TRUE(checkAnimFolder(SL_ASSETS_DIR, problems));
    // Each problem becomes its own failure, so one run lists every broken file.
    for (const auto& p : problems) ADD_FAILURE() << p;
}

}  // namespace
}  // namespace sl
