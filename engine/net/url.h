// Checks and encoding for addresses, used wherever an address is built from data that came from
// outside (a server's answer, a settings file) before it is fetched or opened.
#pragma once

#include <string>
#include <string_view>

namespace sl {

// "http://..." or "https://..." with a plausible host and no spaces or control characters.
bool isHttpUrl(std::string_view url);
// A DNS name, an IPv4 address or an IPv6 address (without brackets); nothing else.
bool isValidHostName(std::string_view host);
// Percent-encodes everything except the unreserved characters (A-Z a-z 0-9 - . _ ~).
std::string urlEncode(std::string_view text);

}  // namespace sl
