// How many missions the shipped "MainGame" holds: the children of its "Levels" object, less the
// test area. Tests that cover every mission ask this rather than assume a number.
#pragma once

#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <string>

namespace sl::e2e {

inline int shippedLevels() {
    std::ifstream in(std::string(SL_ASSETS_DIR) + "/scenes/MainGame.json");
    const nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
    std::function<int(const nlohmann::json&)> find = [&](const nlohmann::json& o) -> int {
        if (o.value("name", "") == "Levels") {
            int n = 0;
            for (const auto& level : o.value("children", nlohmann::json::array()))
                n += level.value("tag", "") == "TestArea" ? 0 : 1;
            return n;
        }
        for (const auto& c : o.value("children", nlohmann::json::array()))
            if (int n = find(c); n >= 0) return n;
        return -1;
    };
    if (!scene.is_object()) return 0;
    for (const auto& o : scene.value("objects", nlohmann::json::array()))
        if (int n = find(o); n >= 0) return n;
    return 0;
}

}  // namespace sl::e2e
