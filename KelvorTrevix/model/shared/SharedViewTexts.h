#pragma once
#include <TrevixKit/model/Connection.h>
#include <design/Shade.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace TrevixKit {
struct Item;
}

// The texts and colours of the small views every window shares (badges, counts, byte
// counts). Qt-free, so each decision is tested as a table; the views only draw them.
namespace KelvorTrevix {

// A size as the metrics and logs show it: up to 1023 bytes (negative counts included, shown
// as given) the number and " B"; from 1024 up binary units ("1 KB", "1.5 MB").
std::string formattedByteCount(std::int64_t bytes);

// The colour of an HTTP method, in any case; the secondary text colour for any other method.
KelvorDesign::Shade methodColor(std::string_view method);
// The badge text of an HTTP method: "DEL" and "OPT" for the long ones, else the method upper-cased.
std::string methodAbbreviation(std::string_view method);

// What a connection kind's badge shows.
struct ConnectionBadgeLook {
    std::string text;              // "WS", "SIO", "MQTT", "gRPC"
    KelvorDesign::Shade colour;
    std::string help;              // the tooltip: the kind's full name
    bool operator==(const ConnectionBadgeLook&) const = default;
};
ConnectionBadgeLook connectionBadgeLook(TrevixKit::ConnectionKind);

// The badge of a tree item: its live connection's kind, else its request's method ("GET"
// when it has no request).
using ItemBadgeChoice = std::variant<TrevixKit::ConnectionKind, std::string>;
ItemBadgeChoice itemBadgeChoice(const TrevixKit::Item&);

// Which sections of a section bar show, given each one's whole width, the gap between them,
// the bar's width and the width of the button that holds the rest: every section when all fit;
// else the sections in order while they fit beside that button, the chosen one always (each
// shown section reads whole; the rest fold into the button's menu, in order).
std::vector<bool> shownSections(const std::vector<int>& widths, int spacing, int room, int moreWidth,
                                std::optional<std::size_t> chosen);
// The tooltip of the button holding the sections a narrow bar can't show.
std::string moreSectionsHelp();

// The text of a count badge: the count, or "99+" above 99.
std::string countBadgeText(std::int64_t count);

} // namespace KelvorTrevix
