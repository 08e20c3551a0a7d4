// The promotion server's game list: one "storeId_category" a line. Read from the network, so
// every line is checked before it can become a store key or part of an address.
#pragma once

#include <string>
#include <vector>

namespace sl {

struct PromoListLine {
    std::string text, id;
    int category = 0;
};

// Numeric App Store ids and package names ("com.studio.game") only.
bool isPlausibleStoreId(const std::string& id);
// The valid lines of `text`, at most `cap`; with `logSkips`, one log line per skipped line.
std::vector<PromoListLine> parsePromoList(const std::string& text, size_t cap, bool logSkips);

}  // namespace sl
