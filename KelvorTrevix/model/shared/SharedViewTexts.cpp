/*
 * Maps plain values (byte counts, HTTP methods, section widths, connection kinds, tree items) to
 * the texts, shades and visibility flags that views draw. The functions keep no state and don't
 * call one another, so each can be changed on its own.
 */
#include <KelvorTrevix/model/shared/SharedViewTexts.h>

#include <TrevixKit/model/Item.h>
#include <platform/ByteCount.h>
#include <platform/Text.h>
#include <platform/Translate.h>

namespace KelvorTrevix {

using KelvorDesign::Shade;

std::string formattedByteCount(std::int64_t bytes)
{
    if (bytes < 1024)
        return std::to_string(bytes) + " B";
    return KelvorPlatform::formatByteCount(bytes, KelvorPlatform::ByteUnits::binary);
}

Shade methodColor(std::string_view method)
{
    const std::string upper = KelvorPlatform::uppercased(method);
    if (upper == "GET")
        return Shade::green;
    if (upper == "POST")
        return Shade::orange;
    if (upper == "PUT")
        return Shade::blue;
    if (upper == "PATCH")
        return Shade::purple;
    if (upper == "DELETE")
        return Shade::red;
    if (upper == "HEAD")
        return Shade::teal;
    if (upper == "OPTIONS")
        return Shade::pink;
    return Shade::secondary;
}

std::string methodAbbreviation(std::string_view method)
{
    std::string upper = KelvorPlatform::uppercased(method);
    if (upper == "DELETE")
        return "DEL";
    if (upper == "OPTIONS")
        return "OPT";
    return upper;
}

std::vector<bool> shownSections(const std::vector<int>& widths, int spacing, int room, int moreWidth,
                                std::optional<std::size_t> chosen)
{
    const std::size_t count = widths.size();
    // A choice past the end counts as no choice; otherwise widths[*chosen] below would read
    // outside the vector.
    if (chosen && *chosen >= count)
        chosen.reset();
    int whole = 0;
    for (std::size_t index = 0; index < count; ++index)
        whole += widths[index] + (index ? spacing : 0);
    if (whole <= room)
        return std::vector<bool>(count, true);

    // Room for the sections beside the button; the chosen one's room is kept until it comes.
    std::vector<bool> shown(count, false);
    // Not all sections fit, so the button and the gap beside it are taken off first. With widths
    // 50, 60 and 70, spacing 10, room 150 and moreWidth 20, whole is 200 and the budget 120. With
    // no choice the first two show, as 50 + 10 + 60 is just 120. With the third chosen, the first
    // would need 50 + 80 = 130, so it folds, the second folds after it, and the third shows alone.
    const int budget = room - moreWidth - spacing;
    int used = 0;
    bool full = false;
    const auto add = [&](std::size_t index) {
        // The gap is counted once used is above 0, so the first section shown takes none.
        used += widths[index] + (used ? spacing : 0);
        shown[index] = true;
    };
    for (std::size_t index = 0; index < count; ++index) {
        // The chosen section is added without a check, even after full is set or when it is wider
        // than the budget by itself.
        if (chosen && index == *chosen) {
            add(index);
            continue;
        }
        // Later sections would show after a gap where one is folded: the row stops at the first
        // that does not fit, so the bar reads in order.
        if (full)
            continue;
        const bool chosenLater = chosen && *chosen > index;
        const int reserved = chosenLater ? widths[*chosen] + spacing : 0;
        if (used + (used ? spacing : 0) + widths[index] + reserved <= budget)
            add(index);
        else
            full = true;
    }
    return shown;
}

std::string moreSectionsHelp()
{
    return KelvorPlatform::tr("More sections");
}

ConnectionBadgeLook connectionBadgeLook(TrevixKit::ConnectionKind kind)
{
    using Kind = TrevixKit::ConnectionKind;
    switch (kind) {
    case Kind::websocket: return {"WS", Shade::cyan, KelvorPlatform::tr("WebSocket")};
    case Kind::socketio: return {"SIO", Shade::indigo, KelvorPlatform::tr("Socket.IO")};
    case Kind::mqtt: return {"MQTT", Shade::brown, KelvorPlatform::tr("MQTT")};
    case Kind::grpc: return {"gRPC", Shade::pink, KelvorPlatform::tr("gRPC")};
    }
    return {};
}

ItemBadgeChoice itemBadgeChoice(const TrevixKit::Item& item)
{
    if (item.connection)
        return item.connection->kind();
    if (item.request)
        return item.request->method;
    return std::string("GET");
}

std::string countBadgeText(std::int64_t count)
{
    return count > 99 ? std::string("99+") : std::to_string(count);
}

} // namespace KelvorTrevix
