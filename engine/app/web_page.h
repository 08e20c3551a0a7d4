// The game inside a web page (Emscripten build only): the page's side of the store, addresses
// opened by the browser, and what happens when the page is hidden or closed.
#pragma once

#ifdef __EMSCRIPTEN__
namespace sl {

class Store;

namespace web {

// Once, before the first frame: hooks the page's hide and close events and the opening of
// addresses.
void installPage();

// After every frame: a store commit since the last call copies the profile to the page's
// lasting storage (IndexedDB). The copy runs in the background; the next frame never waits.
void afterFrame(const Store& profile);

}  // namespace web
}  // namespace sl
#endif
