// [content] scene and template files to objects, and the errors bad content gets.
#include "engine/content/content.h"
#include "engine/content/template_ref.h"
#include "engine/core/binding.h"
#include "engine/core/engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace sl {
namespace {

// Runs scene and template JSON through the real engine and checks the resulting objects, or the
// error text when the content is bad. The fixture writes a small content folder, a test adds its
// own scene files, and load installs the folder as the engine's scene source and switches to a
// scene. Tuned offers a described field of many kinds for the files to set, while Plain has none.
// Two parameterized suites cover refused content: one with single mistakes, one with templates
// that expand too far. Files have to be written before the load, spawn or check that reads them.
class Tuned : public Component {
    SL_COMPONENT(Tuned)
public:
    float speed = 4.0f;  // construction default
    int count = 3;
    bool flag = false;
    std::string text = "default";
    Vec3 offset{0};
    Color tint;
    std::vector<float> values;
    ObjectRef target;
    Ref<Tuned> peer;
    std::vector<Binding> onClick;
    TemplateRef bullet;
    // Left out of describe, so it is not among the fields offered to content; tests read it to see
    // whether a binding ran.
    int clicks = 0;
    // The names registered here are the keys that scene files use, and "Click" is what a binding
    // reaches as "Tuned.Click".
    static void describe(Describe<Tuned>& d) {
        d.SL_FIELD(speed)
            .SL_FIELD(count)
            .SL_FIELD(flag)
            .SL_FIELD(text)
            .SL_FIELD(offset)
            .SL_FIELD(tint)
            .SL_FIELD(values)
            .SL_FIELD(target)
            .SL_FIELD(peer)
            .SL_FIELD(onClick)
            .SL_FIELD(bullet);
        d.op("Click", &Tuned::Click);
    }
    // Adds its argument instead of counting calls, so a test also sees that the value from "args"
    // arrived.
    void Click(int n) { clicks += n; }
};

// A component without fields. It serves as the wrong type for a Tuned reference and as the owner
// of a scene-loaded callback.
class Plain : public Component {
    SL_COMPONENT(Plain)
public:
    static void describe(Describe<Plain>&) {}
};

// A throwaway assets/ folder per test.
class ContentTest : public ::testing::Test {
protected:
    // Runs before each test. The build list gives First index 0 and Second index 1, which the
    // background load by index and the content check depend on.
    void SetUp() override {
        ClassRegistry::get().add<Tuned>();
        ClassRegistry::get().add<Plain>();
        // The test name keeps tests in separate folders. For parameterized tests that name
        // contains a slash, so the path gains a level, which create_directories makes as well.
        dir = std::filesystem::temp_directory_path() /
              ("sl-content-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same seed and test name may have left, so stale
        // files cannot join the content.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "scenes");
        std::filesystem::create_directories(dir / "templates");
        write("scenes/build.json", R"({"scenes": ["First", "Second"]})");
        write("templates/bullet.json",
              R"({"name": "Bullet", "components": [{"type": "Tuned", "speed": 99, "target": {"ref": "Tip"}}],
                  "children": [{"name": "Tip"}]})");
    }
    // GoogleTest calls this before the fixture's members are destroyed, so the folder goes while
    // the engine still exists.
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Replaces a file that already exists, which lets a test swap the default build list. The
    // folder in rel must exist, since a stream does not create one.
    void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
    // Installs the content on the first call only; later calls reuse the source, so a test can
    // load several scenes in one engine. The check inside is an EXPECT because GoogleTest's ASSERT
    // macros need a function returning void.
    bool load(const std::string& scene) {
        if (!engine.sceneSource()) {
            EXPECT_TRUE(installContent(engine, dir.string()));
        }
        return engine.switchSceneNow(scene);
    }
    std::filesystem::path dir;
    Engine engine;
};

// Object A refers to B and B/Child, which come later in the file, so references can't depend on
// the order of objects. The second half spawns the template held in a field and checks that its
// own references point into the new instance.
TEST_F(ContentTest, FieldsNamedInTheFileAreSetAndOthersKeepTheirDefaults) {
    write("scenes/First.json", R"({"scene": "First", "objects": [
        {"name": "A", "tag": "Player", "layer": 11, "position": [1, 2, 3],
         "components": [{"type": "Tuned", "speed": 7.5, "flag": true, "values": [1, 2.5],
                         "tint": [1, 0, 0], "target": {"ref": "B/Child"}, "peer": {"ref": "B"},
                         "onClick": [{"target": "B", "call": "Tuned.Click", "args": [2]}],
                         "bullet": {"template": "templates/bullet.json"}}]},
        {"name": "B", "active": false, "components": [{"type": "Tuned"}], "children": [{"name": "Child"}]}]})");
    ASSERT_TRUE(load("First")) << engine.lastSceneError();
    Object* a = engine.find("A");
    ASSERT_NE(a, nullptr);
    auto* t = a->getComponent<Tuned>();
    EXPECT_EQ(t->speed, 7.5f);
    EXPECT_EQ(t->count, 3);  // not named: default
    EXPECT_EQ(t->text, "default");
    EXPECT_TRUE(t->flag);
    EXPECT_EQ(t->values, (std::vector<float>{1, 2.5f}));
    // The file gives three numbers for the colour; the alpha left out becomes 1.
    EXPECT_EQ(t->tint, Color(1, 0, 0, 1));
    EXPECT_EQ(a->layer(), 11);
    EXPECT_EQ(a->tag(), "Player");
    EXPECT_EQ(a->position(), Vec3(1, 2, 3));
    ASSERT_TRUE(t->target);
    EXPECT_EQ(t->target->path(), "B/Child");
    ASSERT_TRUE(t->peer);
    // Both references must meet in the same object: peer is the Tuned on B, and the parent of
    // B/Child is B.
    EXPECT_EQ(&t->peer->object(), t->target->parent());
    ASSERT_EQ(t->onClick.size(), 1u);
    // The binding targets B, so the 2 from "args" lands in the clicks of B's component, not in
    // A's.
    t->onClick[0].invoke();
    EXPECT_EQ(t->peer->clicks, 2);

    Object* shot = spawn(t->bullet, {5, 0, 0}, identityQuat());
    ASSERT_NE(shot, nullptr);
    auto* st = shot->getComponent<Tuned>();
    EXPECT_EQ(st->speed, 99.0f);
    ASSERT_TRUE(st->target);  // template paths start at the template's root
    // Compares pointers rather than names, so a reference to a Tip outside this instance would
    // fail.
    EXPECT_EQ(st->target.get(), shot->findChild("Tip"));
    EXPECT_EQ(shot->position(), Vec3(5, 0, 0));
}

// An override replaces just the fields it names: speed goes from the template's 99 to 12, while
// target keeps the template's reference to Tip. The instance also takes its name and position from
// the scene entry.
TEST_F(ContentTest, TemplateInstancesInAScenePlaceAndOverride) {
    write("scenes/First.json", R"({"scene": "First", "objects": [
        {"name": "Shot", "template": "templates/bullet.json", "position": [0, 1, 0],
         "overrides": [{"type": "Tuned", "speed": 12}]}]})");
    ASSERT_TRUE(load("First")) << engine.lastSceneError();
    Object* shot = engine.find("Shot");
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->getComponent<Tuned>()->speed, 12.0f);
    EXPECT_EQ(shot->getComponent<Tuned>()->target.get(), shot->findChild("Tip"));
    EXPECT_EQ(shot->position(), Vec3(0, 1, 0));
}

struct BadCase {
    // Becomes the suffix of the test name, so it must be unique in the suite and made of
    // characters GoogleTest accepts there.
    const char* name;
    const char* scene;
    const char* expected;  // the message must name the problem where it is
};

class BadContentTest : public ContentTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadContentTest, IsRefusedWithAMessageAndNothingIsLeftBehind) {
    write("scenes/Second.json", GetParam().scene);
    // Counted before the load, so objects built ahead of the error and not removed again would
    // show up as a difference.
    size_t before = engine.objectCount();
    EXPECT_FALSE(load("Second"));
    EXPECT_NE(engine.lastSceneError().find(GetParam().expected), std::string::npos) << engine.lastSceneError();
    EXPECT_EQ(engine.objectCount(), before);
}

// Each scene carries one mistake, and the expected text is a fragment of the message. The trailing
// comma sits on the third line, hence ":3:"; the misspelt field is on a child, so the path must
// read P/A; and in the wrong-component case A/B exists but holds just a Plain.
INSTANTIATE_TEST_SUITE_P(
    Content, BadContentTest,
    ::testing::Values(
        BadCase{"SyntaxError", "{\"scene\": \"Second\",\n \"objects\": [\n  {\"name\": \"A\",}]}",
                "scenes/Second.json:3:"},
        BadCase{"UnknownComponent", R"({"scene": "S", "objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
                "object 'A', component 'Nope': unknown component type 'Nope'"},
        BadCase{
            "UnknownField",
            R"({"scene": "S", "objects": [{"name": "P", "children": [{"name": "A", "components": [{"type": "Tuned", "sped": 1}]}]}]})",
            "object 'P/A', component 'Tuned', field 'sped': unknown field"},
        BadCase{"WrongType",
                R"({"scene": "S", "objects": [{"name": "A", "components": [{"type": "Tuned", "count": "three"}]}]})",
                "field 'count': expected a whole number, got text"},
        BadCase{
            "DanglingReference",
            R"({"scene": "S", "objects": [{"name": "A", "components": [{"type": "Tuned", "target": {"ref": "Ghost"}}]}]})",
            "field 'target': reference to 'Ghost' names no object"},
        BadCase{
            "ReferenceToWrongComponent",
            R"({"scene": "S", "objects": [{"name": "A", "components": [{"type": "Tuned", "peer": {"ref": "A/B"}}], "children": [{"name": "B", "components": [{"type": "Plain"}]}]}]})",
            "object 'A/B' has no Tuned component"},
        BadCase{
            "BindingToUnknownOperation",
            R"({"scene": "S", "objects": [{"name": "A", "components": [{"type": "Tuned", "onClick": [{"call": "Tuned.Nope"}]}]}]})",
            "class 'Tuned' has no operation 'Nope'"},
        BadCase{
            "BindingWithBadArguments",
            R"({"scene": "S", "objects": [{"name": "A", "components": [{"type": "Tuned", "onClick": [{"call": "Tuned.Click", "args": ["x"]}]}]}]})",
            "argument of the wrong type"},
        BadCase{"MissingTemplate", R"({"scene": "S", "objects": [{"name": "A", "template": "templates/none.json"}]})",
                "template 'templates/none.json' cannot be loaded"},
        BadCase{"TemplateOutsideAssets",
                R"({"scene": "S", "objects": [{"name": "A", "template": "../../etc/passwd"}]})", "cannot be loaded"},
        BadCase{"LayerOutOfRange", R"({"scene": "S", "objects": [{"name": "A", "layer": 40}]})", "0..31"}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike the cases above, a scene is already active here, so the refusal must come before the old
// scene is taken down.
TEST_F(ContentTest, ARefusedSceneLeavesTheCurrentOneRunning) {
    write("scenes/First.json", R"({"scene": "First", "objects": [{"name": "Keep"}]})");
    write("scenes/Second.json", R"({"scene": "Second", "objects": [{"name": "A", "components": [{"type": "Nope"}]}]})");
    ASSERT_TRUE(load("First"));
    EXPECT_FALSE(load("Second"));
    EXPECT_EQ(engine.activeScene().name(), "First");
    EXPECT_NE(engine.find("Keep"), nullptr);
}

TEST_F(ContentTest, BackgroundLoadReportsProgressAndSwitchesWhenAllowed) {
    write("scenes/First.json", R"({"scene": "First", "objects": [{"name": "One"}]})");
    write("scenes/Second.json", R"({"scene": "Second", "objects": [{"name": "Two"}]})");
    ASSERT_TRUE(load("First"));
    // Index 1 is "Second" in the build list that SetUp writes.
    auto op = engine.loadSceneInBackground(1);
    // Has to be cleared before the first frame, or the scene could switch as soon as its file is
    // read. Progress then rests at 0.9 until activation is allowed.
    op->allowActivation = false;
    // The file is read on a worker thread; give it a bounded while to finish.
    for (int i = 0; i < 5000 && op->progress() < 0.9f; ++i) {
        engine.frame(0.02);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_EQ(engine.activeScene().name(), "First");
    op->allowActivation = true;
    // One frame is enough to finish the switch once activation is allowed.
    engine.frame(0.02);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(engine.activeScene().name(), "Second");
    EXPECT_EQ(engine.activeScene().buildIndex(), 1);
    EXPECT_NE(engine.find("Two"), nullptr);
    EXPECT_EQ(engine.find("One"), nullptr);
}

TEST_F(ContentTest, ScenesButTheFirstWaitForLateContent) {
    write("scenes/First.json", R"({"scene": "First", "objects": [{"name": "One"}]})");
    write("scenes/Second.json", R"({"scene": "Second", "objects": [{"name": "Two"}]})");
    // Installs directly instead of through load, because this test needs the third argument to be
    // false. The calls after it use the engine itself.
    ASSERT_TRUE(installContent(engine, dir.string(), false));
    ASSERT_TRUE(engine.switchSceneNow("First"));
    float arrived = 0.4f;
    // The lambda captures arrived by reference, so the assignments below change what the engine
    // reads. The variable must outlive the frames that poll it.
    ASSERT_TRUE(waitForLateContent(engine, [&] { return arrived; }));

    // A direct switch is held, the current scene playing on, until everything is there.
    ASSERT_TRUE(engine.loadScene("Second"));
    for (int i = 0; i < 3; ++i) engine.frame(0.02);
    EXPECT_EQ(engine.activeScene().name(), "First");
    EXPECT_NE(engine.find("One"), nullptr);
    arrived = 1.0f;
    engine.frame(0.02);
    EXPECT_EQ(engine.activeScene().name(), "Second");

    // The first scene never waits; a background load follows the download and stops short.
    arrived = 0.5f;
    // Set up anew, since the first wait ended when arrived reached 1.
    ASSERT_TRUE(waitForLateContent(engine, [&] { return arrived; }));
    ASSERT_TRUE(engine.loadScene("First"));
    engine.frame(0.02);
    EXPECT_EQ(engine.activeScene().name(), "First");
    auto op = engine.loadSceneInBackground("Second");
    for (int i = 0; i < 3; ++i) engine.frame(0.02);
    // Half the late content scales the 0.9 ceiling to 0.45. allowActivation is not touched in this
    // test, so the switch follows by itself once arrived is 1.
    EXPECT_FLOAT_EQ(op->progress(), 0.9f * 0.5f);
    EXPECT_EQ(engine.activeScene().name(), "First");
    arrived = 1.0f;
    engine.frame(0.02);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(engine.activeScene().name(), "Second");
}

TEST_F(ContentTest, PersistentObjectsSurviveASceneChange) {
    write("scenes/First.json", R"({"scene": "First", "objects": [{"name": "Keeper"}, {"name": "Local"}]})");
    write("scenes/Second.json", R"({"scene": "Second", "objects": []})");
    ASSERT_TRUE(load("First"));
    engine.keepAcrossScenes(engine.find("Keeper"));
    int loaded = 0;
    Object* listener = engine.find("Keeper");
    // The callback is tied to a component on Keeper, the object that survives; the comparison adds
    // 1 for Second and 0 for another scene.
    engine.onSceneLoaded(*listener->addComponent<Plain>(), [&](Scene& s) { loaded += s.name() == "Second"; });
    // This only requests the change; the frame below carries it out.
    ASSERT_TRUE(engine.loadScene("Second"));
    engine.frame(0.02);
    EXPECT_NE(engine.find("Keeper"), nullptr);
    EXPECT_EQ(engine.find("Local"), nullptr);
    EXPECT_EQ(loaded, 1);
}

// Four separate problems must come out of one check, so it can't stop at the first. Second is in
// the build list but never written here, and other.json shows that files outside scenes and
// templates are parsed too.
TEST_F(ContentTest, CheckContentListsEveryProblemWithItsFile) {
    write("scenes/First.json",
          R"({"scene": "First", "objects": [{"name": "A", "components": [{"type": "Tuned", "speed": "fast"}]}]})");
    write("templates/broken.json", R"({"name": "T", "components": [{"type": "Ghost"}]})");
    write("other.json", "{ not json");
    std::vector<std::string> problems;
    EXPECT_FALSE(checkContent(dir.string(), problems));
    // Looks for a fragment in the whole list, so the order of the problems does not matter.
    auto has = [&](const std::string& s) {
        return std::any_of(problems.begin(), problems.end(), [&](auto& p) { return p.find(s) != std::string::npos; });
    };
    EXPECT_TRUE(has("scenes/First.json: object 'A', component 'Tuned', field 'speed'"));
    EXPECT_TRUE(has("templates/broken.json: object 'T', component 'Ghost'"));
    EXPECT_TRUE(has("other.json:1:"));
    EXPECT_TRUE(has("scene 'Second' has no file"));
}

// The exact count also shows that the valid bullet template from SetUp adds no problem of its own.
TEST_F(ContentTest, CheckContentRefusesAnEmptyBuildList) {
    write("scenes/build.json", R"({"scenes": []})");
    std::vector<std::string> problems;
    EXPECT_FALSE(checkContent(dir.string(), problems));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "scenes/build.json: the list of scenes is empty");
}

// Content that would build without end is refused with the chain of templates that caused it,
// in a scene load, in a spawn and in the content check alike.
struct RunawayCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // under templates/
    const char* expected;
};

// Builds one object with depth levels of children below it. nested(2) gives Deep, holding an n,
// holding another n; the second loop closes as many brackets as the first one opened.
std::string nested(int depth) {
    std::string s = "{\"name\": \"Deep\"";
    for (int i = 0; i < depth; ++i) s += ", \"children\": [{\"name\": \"n\"";
    for (int i = 0; i < depth; ++i) s += "}]";
    return s + "}";
}

// Ten templates, each with four children made from the next: 4^9 objects at the bottom.
std::vector<std::pair<std::string, std::string>> fanOut() {
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < 10; ++i) {
        std::string kids;
        // The last template, i = 9, gets no children, which ends the chain. The bottom level alone
        // would be 262,144 objects, well above the budget of 100,000.
        for (int k = 0; k < 4 && i < 9; ++k)
            kids += std::string(k ? ", " : "") + "{\"name\": \"c\", \"template\": \"templates/f" +
                    std::to_string(i + 1) + ".json\"}";
        files.push_back({"f" + std::to_string(i) + ".json", "{\"name\": \"F\", \"children\": [" + kids + "]}"});
    }
    // The tests start from root.json, so f0.json takes that name. Children refer to f1 and up, so
    // no reference breaks.
    files.front().first = "root.json";
    return files;
}

class RunawayContentTest : public ContentTest, public ::testing::WithParamInterface<RunawayCase> {};

TEST_P(RunawayContentTest, IsRefusedNamingTheTemplates) {
    for (auto& [name, text] : GetParam().files) write("templates/" + name, text);
    write("scenes/Second.json",
          R"({"scene": "Second", "objects": [{"name": "R", "template": "templates/root.json"}]})");
    // Comes first because load also installs the content, which the loadTemplate call below relies
    // on.
    EXPECT_FALSE(load("Second"));
    EXPECT_NE(engine.lastSceneError().find(GetParam().expected), std::string::npos) << engine.lastSceneError();

    // A spawn has no scene error to report through, so the refusal shows as a null object.
    EXPECT_EQ(spawn(loadTemplate("templates/root.json"), Vec3(0), identityQuat()), nullptr);

    std::vector<std::string> problems;
    EXPECT_FALSE(checkContent(dir.string(), problems));
    // Joins the problems so that the expected fragment may be in whichever one reports it.
    std::string all;
    for (auto& p : problems) all += p + "\n";
    EXPECT_NE(all.find(GetParam().expected), std::string::npos) << all;
}

// The fan-out text stops after f1.json, leaving open how deep the chain is when the budget runs
// out. nested(100) passes the limit of 64 but makes only about 201 levels of JSON brackets, far
// below the parser's 1024, so the refusal comes from the limit on children.
INSTANTIATE_TEST_SUITE_P(
    Content, RunawayContentTest,
    ::testing::Values(
        RunawayCase{"IncludesItself",
                    {{"root.json", R"({"name": "L", "children": [{"name": "c", "template": "templates/root.json"}]})"}},
                    "template 'templates/root.json' includes itself (templates: templates/root.json -> "
                    "templates/root.json)"},
        RunawayCase{"ReachesItselfThroughAnother",
                    {{"root.json", R"({"name": "A", "children": [{"name": "b", "template": "templates/b.json"}]})"},
                     {"b.json", R"({"name": "B", "children": [{"name": "a", "template": "templates/root.json"}]})"}},
                    "includes itself (templates: templates/root.json -> templates/b.json -> templates/root.json)"},
        RunawayCase{"FansOutPastTheObjectBudget", fanOut(),
                    "more than 100000 objects in one scene or spawn (templates: templates/root.json -> "
                    "templates/f1.json"},
        RunawayCase{"NestsChildrenTooDeep", {{"root.json", nested(100)}}, "\"children\" nest deeper than 64 levels"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sl
