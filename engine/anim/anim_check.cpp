// The content check for animation files, so a broken clip is found before a scene uses it.
#include "engine/anim/clip.h"
#include "engine/anim/state_controller.h"
#include "engine/content/json_util.h"

#include <algorithm>
#include <filesystem>

namespace sl {

// Returns true only if this call adds no entry to problems, so entries left by earlier checks do
// not count against it. A project without an anim folder passes.
bool checkAnimFolder(const std::string& assetsDir, std::vector<std::string>& problems) {
    namespace fs = std::filesystem;
    size_t before = problems.size();
    fs::path root = fs::path(assetsDir) / "anim";
    std::error_code ec;
    if (!fs::exists(root, ec)) return true;
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); ++it)
        if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
    // Directory iteration has no defined order; sorting gives the same report order for the same
    // set of files.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        std::string rel = fs::relative(f, assetsDir).generic_string();
        std::string error;
        auto j = content::readJsonFile(f.string(), rel, error);
        if (!j) {
            problems.push_back(error);
            continue;
        }
        bool ok = true;
        // A top-level "states" member marks a controller graph. Everything else, even a file that
        // is not an object, goes to the clip parser, which then words the error.
        if (j->is_object() && j->contains("states")) {
            ControllerGraph g;
            ok = ControllerGraph::parse(j->dump(), rel, g, error);
        } else {
            AnimClip c;
            ok = AnimClip::parse(j->dump(), rel, c, error);
        }
        if (!ok) problems.push_back(error);
    }
    return problems.size() == before;
}

}  // namespace sl
