// The build list and scene files under assets/scenes/, as the engine's scene source.
#include "engine/content/content.h"
#include "engine/content/scene_builder.h"
#include "engine/content/template_ref.h"
#include "engine/core/log.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <unordered_map>

namespace sl {

using content::Json;

namespace {

// One scene file being read ahead of its build. The reading task holds progress and error through
// shared pointers, so it can keep writing to them after this struct has been moved into the map,
// copied or erased.
struct Prepared {
    std::shared_future<std::optional<Json>> json;
    std::shared_ptr<std::atomic<float>> progress;
    std::shared_ptr<std::string> error;
};

// The scenes of the build list, found by name or index. prepare() starts a read, prepareProgress()
// and ready() report on it, and build() takes the result out of prepared_ or, when nothing was
// prepared, reads the file itself. mutex_ guards prepared_; the reading task works on its own
// copies and does not touch the map.
class ContentSceneSource final : public SceneSource {
public:
    ContentSceneSource(std::string dir, std::vector<std::string> scenes, bool threads)
        : dir_(std::move(dir)), scenes_(std::move(scenes)), threads_(threads) {}

    int indexOf(const std::string& name) const override {
        for (size_t i = 0; i < scenes_.size(); ++i)
            if (scenes_[i] == name) return static_cast<int>(i);
        return -1;
    }
    std::string nameOf(int index) const override {
        return index >= 0 && index < sceneCount() ? scenes_[static_cast<size_t>(index)] : std::string();
    }
    int sceneCount() const override { return static_cast<int>(scenes_.size()); }

    void prepare(const std::string& name) override {
        std::lock_guard lock(mutex_);
        // A read already started for this name is kept, finished or not. build() erases the entry,
        // so a later prepare() reads the file afresh.
        if (prepared_.count(name)) return;
        Prepared p;
        p.progress = std::make_shared<std::atomic<float>>(0.0f);
        p.error = std::make_shared<std::string>();
        std::string path = fileOf(name), shown = "scenes/" + name + ".json";
        auto progress = p.progress;
        auto error = p.error;
        p.json = std::async(threads_ ? std::launch::async : std::launch::deferred,
                            [path, shown, progress, error]() -> std::optional<Json> {
                                // Two steps stand for the whole read: 0.3 once it has started, 1.0
                                // once it is over. A failed read also reaches 1.0, and its error
                                // comes out of build().
                                progress->store(0.3f);
                                std::string err;
                                auto j = content::readJsonFile(path, shown, err);
                                *error = err;
                                progress->store(1.0f);
                                return j;
                            })
                     .share();
        if (!threads_) p.json.wait();  // runs the deferred read here
        prepared_[name] = std::move(p);
    }

    // A name that was not prepared gives 0. While late content is missing, the lower of both
    // shares counts: with the file read (1.0) and 40% downloaded the result is 0.4, and the cap of
    // 0.99 keeps it below 1 until ready() agrees.
    float prepareProgress(const std::string& name) const override {
        float read = 0.0f;
        {
            std::lock_guard lock(mutex_);
            auto it = prepared_.find(name);
            if (it != prepared_.end()) read = it->second.progress->load();
        }
        // A scene waiting for late content stays short of done, following the download.
        return ready(name) ? read : std::min(read, std::clamp(late_(), 0.0f, 0.99f));
    }

    // The first scene of the list does not wait, nor does any scene while no callback is set. The
    // callback is asked until it first returns 1 or more; after that lateArrived_ answers for it.
    bool ready(const std::string& name) const override {
        if (!late_ || (!scenes_.empty() && name == scenes_.front())) return true;
        if (lateArrived_) return true;
        lateArrived_ = late_() >= 1.0f;
        return lateArrived_;
    }

    void waitForLate(std::function<float()> arrived) {
        late_ = std::move(arrived);
        lateArrived_ = false;
    }

    bool build(Engine& engine, const std::string& name, Scene& scene, std::string& error) override {
        std::optional<Json> json;
        {
            std::unique_lock lock(mutex_);
            auto it = prepared_.find(name);
            if (it != prepared_.end()) {
                // The copy shares the future, so the entry can go and the lock be released before
                // get(), which blocks until the read has finished. The error is read only after
                // that, when the task no longer writes it.
                auto p = it->second;
                prepared_.erase(it);
                lock.unlock();
                json = p.json.get();
                if (!json) error = *p.error;
            } else {
                lock.unlock();
                json = content::readJsonFile(fileOf(name), "scenes/" + name + ".json", error);
            }
        }
        if (!json) return false;
        std::vector<Object*> roots;
        // Roots reach the scene only after the whole file has built without an error, so a bad
        // file leaves the scene's root list as it was.
        if (!buildScene(engine, *json, "scenes/" + name + ".json", roots, error)) return false;
        for (Object* r : roots) attachRoot(scene, r);
        return true;
    }

    // Turns a parsed scene file into root objects that no scene holds yet; build() and
    // checkContent() share it. `roots` should arrive empty. When building fails, everything built
    // is destroyed and `roots` is emptied, so the caller has nothing left to destroy.
    static bool buildScene(Engine& engine, const Json& j, const std::string& file, std::vector<Object*>& roots,
                           std::string& error) {
        content::SceneBuilder b(engine, assetsDir(), file);
        if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
            error = file + ": a scene must be {\"scene\": \"Name\", \"objects\": [...]}";
            return false;
        }
        for (auto& [k, v] : j.items())
            if (k != "scene" && k != "objects") {
                error = file + ": unknown key '" + k + "'";
                return false;
            }
        for (const Json& spec : j["objects"])
            if (Object* o = b.buildObject(spec, nullptr, "")) roots.push_back(o);
        // References wait until every root exists, so an object may name one that stands later in
        // the file.
        b.resolve(roots, nullptr);
        if (!b.ok()) {
            error = b.joinedErrors();
            b.discard(roots);
            roots.clear();
            return false;
        }
        return true;
    }

private:
    std::string fileOf(const std::string& name) const { return dir_ + "/scenes/" + name + ".json"; }
    static void attachRoot(Scene& scene, Object* r);

    std::string dir_;
    std::vector<std::string> scenes_;
    bool threads_ = true;
    std::function<float()> late_;
    mutable bool lateArrived_ = false;  // once there, it stays
    mutable std::mutex mutex_;
    // Destroying the last future of a std::async thread waits for that thread, so the source does
    // not go away while a read is running.
    std::unordered_map<std::string, Prepared> prepared_;
};

}  // namespace
}  // namespace sl

// Scene keeps its root list private to the engine; the source hands roots over through the
// engine's own activation, so it only needs to record them.
namespace sl {
struct SceneRootAccess {
    static void add(Scene& s, Object* r) { s.roots_.push_back(r); }
};
void ContentSceneSource::attachRoot(Scene& scene, Object* r) { SceneRootAccess::add(scene, r); }

// The assets directory changes even when the build list turns out to be bad; the scene source is
// installed only after every entry has passed.
bool installContent(Engine& engine, const std::string& dir, bool backgroundThreads) {
    setAssetsDir(dir);
    std::string err;
    auto j = content::readJsonFile(dir + "/scenes/build.json", "scenes/build.json", err);
    if (!j) {
        log::error(err);
        return false;
    }
    if (!j->is_object() || !(*j).contains("scenes") || !(*j)["scenes"].is_array()) {
        log::error("scenes/build.json: expected {\"scenes\": [\"Name\", ...]}");
        return false;
    }
    std::vector<std::string> names;
    for (const Json& n : (*j)["scenes"]) {
        if (!n.is_string()) {
            log::error("scenes/build.json: every entry of \"scenes\" must be a scene name");
            return false;
        }
        names.push_back(n.get<std::string>());
    }
    engine.setSceneSource(std::make_unique<ContentSceneSource>(dir, std::move(names), backgroundThreads));
    return true;
}

bool waitForLateContent(Engine& engine, std::function<float()> arrived) {
    auto* source = dynamic_cast<ContentSceneSource*>(engine.sceneSource());
    if (!source) return false;
    source->waitForLate(std::move(arrived));
    return true;
}

Object* buildFromText(Engine& engine, const std::string& text, std::string& error) {
    auto j = content::parseJsonText(text, "<text>", error);
    if (!j) return nullptr;
    content::SceneBuilder b(engine, assetsDir(), "<text>");
    Object* o = b.buildObject(*j, nullptr, "");
    // The object stands as the only root, so a reference from the top begins with its own name:
    // inside "Turret" the barrel is "Turret/Barrel".
    if (o) b.resolve({o}, nullptr);
    if (!b.ok() || !o) {
        error = b.joinedErrors();
        b.discard({o});
        return nullptr;
    }
    engine.activate(o, engine.activeScene());
    return o;
}

namespace {

// The content rules of every component class on the built objects.
void checkRules(Object* o, const std::string& file, std::vector<std::string>& problems) {
    if (!o) return;
    for (const auto& c : o->components()) {
        const ClassInfo& info = c->classInfo();
        if (!info.checkContent) continue;
        std::vector<std::string> found;
        info.checkContent(*c, found);
        for (const std::string& f : found)
            problems.push_back(file + ": object '" + o->path() + "', component '" + info.name + "': " + f);
    }
    for (Object* child : o->children()) checkRules(child, file, problems);
}

}  // namespace

// Collects problems instead of stopping at the first one: in the build list, in the files it
// names, then in the .json files found below `dir`. `problems` should arrive empty, because the
// result is simply whether it is empty at the end.
bool checkContent(const std::string& dir, std::vector<std::string>& problems) {
    namespace fs = std::filesystem;
    std::string saved = assetsDir();
    // buildScene() takes its directory from assetsDir(), so the checked one is set meanwhile and
    // the caller's is put back at the end.
    setAssetsDir(dir);
    Engine scratch;  // objects are built and thrown away; nothing wakes
    std::vector<std::string> buildList;
    {
        std::string err;
        auto j = content::readJsonFile(dir + "/scenes/build.json", "scenes/build.json", err);
        if (!j)
            problems.push_back(err);
        else if (j->contains("scenes") && (*j)["scenes"].is_array())
            for (auto& n : (*j)["scenes"])
                if (n.is_string()) buildList.push_back(n.get<std::string>());
    }
    // The game starts at the first scene of the list: without one it cannot start at all.
    if (buildList.empty() && problems.empty()) problems.push_back("scenes/build.json: the list of scenes is empty");
    for (const auto& name : buildList)
        if (!fs::exists(dir + "/scenes/" + name + ".json"))
            problems.push_back("scenes/build.json: scene '" + name + "' has no file scenes/" + name + ".json");

    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator(); ++it)
        if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
    // Directory order is not specified; sorting keeps the problem list in a stable order.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        // generic_string() writes forward slashes on every platform, which the prefix tests below
        // depend on.
        std::string rel = fs::relative(f, dir).generic_string();
        std::string err;
        auto j = content::readJsonFile(f.string(), rel, err);
        if (!j) {
            problems.push_back(err);
            continue;
        }
        // rfind at position 0 is a prefix test. Files outside scenes/ and templates/ need only
        // parse, and build.json is a list of names, not a scene.
        if (rel.rfind("scenes/", 0) == 0 && rel != "scenes/build.json") {
            std::vector<Object*> roots;
            if (!ContentSceneSource::buildScene(scratch, *j, rel, roots, err)) problems.push_back(err);
            for (Object* r : roots) checkRules(r, rel, problems);
            for (Object* r : roots) scratch.destroyImmediate(r);
        } else if (rel.rfind("templates/", 0) == 0) {
            TemplateRef t = loadTemplate(rel);
            if (!t) {
                problems.push_back(rel + ": cannot be loaded as a template");
                continue;
            }
            content::SceneBuilder b(scratch, dir, rel);
            Object* root = b.buildObject(*j, nullptr, "");
            // No scene roots are given: as in a real instance, paths start from the template's own
            // root.
            if (root) b.resolve({}, root);
            if (!b.ok())
                problems.push_back(b.joinedErrors());
            else
                checkRules(root, rel, problems);
            b.discard({root});
        }
    }
    setAssetsDir(saved);
    return problems.empty();
}

}  // namespace sl
