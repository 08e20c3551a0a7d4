// Opening an address in the system browser or store app: the one way game code leaves the game.
// Only the schemes the game uses are accepted (https, market, itms-apps), and the address is
// handed to the desktop's opener as a single argument, never through a shell.
#pragma once

#include <functional>
#include <string>

namespace sl {

// True when the address was accepted and handed on (or, headless, logged). A refused address
// (empty, another scheme, spaces or control characters, too long) is logged and returns false.
bool openAddress(const std::string& url);

// Whether `url` would be accepted; `why` explains a refusal.
bool isOpenableAddress(const std::string& url, std::string* why = nullptr);

// Headless runs only log what they would open.
void setOpenAddressHeadless(bool headless);
bool openAddressHeadless();

// Tests: every accepted address goes to `hook` instead of the opener; null restores the opener.
using OpenAddressHook = std::function<void(const std::string& url)>;
void setOpenAddressHook(OpenAddressHook hook);

}  // namespace sl
