// The game inside a web page (Emscripten build only): the page's side of the store, addresses
// opened by the browser, and what happens when the page is hidden or closed.
#pragma once

#ifdef __EMSCRIPTEN__
namespace sl {

class Store;

namespace web {

// Once, before the store's first commit: every commit of `profile` copies it to the page's
// lasting storage (IndexedDB) in the background, and the page's hide and close events commit
// what is pending; addresses open in the browser.
void installPage(Store& profile);

// How much of the content fetched after the first scene has arrived (0..1; web/pre.js).
float lateContentProgress();

}  // namespace web
}  // namespace sl
#endif
