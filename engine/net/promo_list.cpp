/*
 * Splits the server's text into lines and keeps those with a plausible store id and a numeric
 * category, so one bad line does not cost the others. The cut is made at the first '_', which
 * works because an accepted id cannot contain one. Order and duplicates are kept, and the cap
 * counts accepted lines, not lines read.
 */
#include "engine/net/promo_list.h"

#include "engine/core/log.h"

#include <cctype>
#include <string_view>

namespace sl {

namespace {
bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}
}  // namespace

bool isPlausibleStoreId(const std::string& id) {
    if (id.empty() || id.size() > 150) return false;
    // An all-digit id is settled here and never tried as a package name.
    if (allDigits(id)) return id.size() <= 15;  // numeric App Store id
    // A package name: two or more dot-separated segments, each a letter then letters or digits.
    int segments = 0;
    size_t start = 0;
    for (;;) {
        // "com.studio.game" gives three segments. A leading, doubled or trailing dot leaves an
        // empty segment, which is refused.
        size_t dot = id.find('.', start);
        std::string_view seg(id.data() + start, (dot == std::string::npos ? id.size() : dot) - start);
        if (seg.empty() || !std::isalpha(static_cast<unsigned char>(seg[0]))) return false;
        for (char c : seg)
            if (!std::isalnum(static_cast<unsigned char>(c))) return false;
        ++segments;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return segments >= 2;
}

std::vector<PromoListLine> parsePromoList(const std::string& list, size_t cap, bool logSkips) {
    std::vector<PromoListLine> lines;
    size_t pos = 0;
    int number = 0;
    auto skip = [&](const std::string& text, const char* why) {
        if (logSkips) log::warnf("cross-promotion: list line {} '{}' skipped: {}", number, text.substr(0, 80), why);
    };
    // With `<=`, text ending in a newline gets one more, empty pass; there `pos` moves beyond the
    // size, which is how the blank check tells it from a real blank line.
    while (pos <= list.size()) {
        size_t nl = list.find('\n', pos);
        if (nl == std::string::npos) nl = list.size();
        std::string text = list.substr(pos, nl - pos);
        pos = nl + 1;
        ++number;
        if (!text.empty() && text.back() == '\r') text.pop_back();  // a list saved with CRLF
        if (text.empty()) {
            if (pos <= list.size()) skip(text, "blank");  // a final newline is no line
            continue;
        }
        const size_t us = text.find('_');
        if (us == std::string::npos) {
            skip(text, "no '_' between store id and category");
            continue;
        }
        PromoListLine l;
        l.text = text;
        l.id = text.substr(0, us);
        const std::string cat = text.substr(us + 1);
        // Three digits at most, and not empty, so std::stoi below can neither throw nor overflow.
        // "a_b_3" also ends here, since its category reads "b_3".
        if (!allDigits(cat) || cat.size() > 3) {
            skip(text, "the category is not a number");
            continue;
        }
        l.category = std::stoi(cat);
        if (!isPlausibleStoreId(l.id)) {
            skip(text, "not a package name or numeric store id");
            continue;
        }
        // Tested after the line has passed its checks, so the warning needs a valid line beyond
        // the cap; bad lines at the end do not raise it.
        if (lines.size() >= cap) {
            if (logSkips) log::warnf("cross-promotion: list longer than {} games; the rest is ignored", cap);
            break;
        }
        lines.push_back(std::move(l));
    }
    return lines;
}

}  // namespace sl
