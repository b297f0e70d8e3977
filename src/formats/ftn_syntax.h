// The words of a network's lists: echo tags and node addresses, as every
// reader and writer of this layer takes them.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zantor::formats {

// An echo tag: a letter, digit or '_', then printable ASCII characters but
// none of  " , / : ; \ * ? < > | =  (a path, an address, a wildcard or a
// comment would read differently), no space. "FSX_GEN", "C++", "80XXX".
bool IsTag(std::string_view text);

// A node's address: [zone:]net/node[.point][@domain], each number 0 to
// 65535 in decimal. "21:1/100", "1:234/5.6@fidonet", "234/5".
bool IsAddress(std::string_view text);

// The links of an AREAS.BBS or squish-style line, which may be shortened
// after the first: "1:234/5 6 .1 235/7" is 1:234/5, 1:234/6, 1:234/6.1 and
// 1:235/7. The first must be a whole address (IsAddress).
bool IsLinkSequence(const std::vector<std::string_view>& words);
// A shortened link, as it may follow another: a node ("6", "6.1") or a
// point (".1") of the address before.
bool IsShortLink(std::string_view text);

// The address in parentheses at the end of a system's (origin) line:
// "My BBS * Somewhere (1:234/567)" gives "1:234/567".
std::optional<std::string> TrailingAddress(std::string_view line);

}  // namespace zantor::formats
