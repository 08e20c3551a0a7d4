#include "engine/app/services.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace sl {

void registerEngineComponents() {}

struct Services::Impl {};

Services::Services() : impl_(std::make_unique<Impl>()) {}
Services::~Services() = default;

bool Services::install(Engine&, const AppOptions&) { return true; }
bool Services::pump(Engine&) { return true; }
void Services::present(Engine&) {}
bool Services::screenshot(const std::string& path) {
    log::errorf("no renderer: screenshot '{}' not written", path);
    return false;
}
void Services::shutdown(Engine&) {}

}  // namespace sl
