/*
 * Checks host names and http addresses by their text alone, without any lookup, and
 * percent-encodes text. isHttpUrl cuts out the part between scheme and path, takes off a port and
 * gives the host to the same DNS and IPv6 checks that isValidHostName uses. Characters are cast to
 * unsigned char before the cctype calls, which do not accept negative values.
 */
#include "engine/net/url.h"

#include <cctype>

namespace sl {

namespace {

bool isUnreserved(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

// Allows 253 characters in all and 63 in each label between dots. An IPv4 address passes as four
// labels of digits.
bool isDnsName(std::string_view h) {
    if (h.empty() || h.size() > 253) return false;
    size_t label = 0;
    char prev = '.';
    for (char c : h) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '.') {
            if (label == 0 || prev == '-') return false;
            label = 0;
        } else if (std::isalnum(u) || c == '-') {
            if (label == 0 && c == '-') return false;
            if (++label > 63) return false;
        } else {
            return false;
        }
        prev = c;
    }
    // A label may not end in '-', and the last one has no dot after it to trigger that test. A
    // single trailing dot is accepted.
    return prev != '-';
}

bool isIpv6(std::string_view h) {
    if (h.size() < 2 || h.size() > 45) return false;
    int colons = 0;
    for (char c : h) {
        if (c == ':') ++colons;
        else if (!std::isxdigit(static_cast<unsigned char>(c)) && c != '.') return false;
    }
    return colons >= 2;
}

}  // namespace

bool isValidHostName(std::string_view host) { return isDnsName(host) || isIpv6(host); }

bool isHttpUrl(std::string_view url) {
    std::string_view rest;
    // The scheme must be in lower case here.
    if (url.starts_with("https://")) rest = url.substr(8);
    else if (url.starts_with("http://")) rest = url.substr(7);
    else return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == '\\') return false;
    const size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    if (authority.find('@') != std::string_view::npos) return false;  // no credentials in addresses
    std::string_view host = authority;
    // "[::1]:8080" splits into host "::1" and port ":8080". The brackets are needed because the
    // address has colons of its own.
    if (host.starts_with("[")) {
        const size_t close = host.find(']');
        if (close == std::string_view::npos) return false;
        std::string_view port = host.substr(close + 1);
        host = host.substr(1, close - 1);
        if (!isIpv6(host)) return false;
        if (!port.empty() && (port[0] != ':' || port.size() < 2)) return false;
        // Skips the colon; an empty port starts at 0, as substr(1) on it would throw.
        for (char c : port.substr(port.empty() ? 0 : 1))
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        return true;
    }
    const size_t colon = host.find(':');
    if (colon != std::string_view::npos) {
        std::string_view port = host.substr(colon + 1);
        host = host.substr(0, colon);
        if (port.empty() || port.size() > 5) return false;
        for (char c : port)
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return isDnsName(host);
}

std::string urlEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (isUnreserved(u)) {
            out += c;
        } else {
            out += '%';
            // High four bits first, then the low four: a space, 0x20, becomes "%20".
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out;
}

}  // namespace sl
