/*
 * Turns the figures of a received response into the strings, colours and bar widths that its
 * summary and popovers show. Byte counts go through sizeText, so the total, the popover rows and
 * the notes in ResponseBodyKind word sizes alike, and times go through timeText. The functions
 * keep no state of their own and can be called in any order.
 */
#include <KelvorTrevix/model/request/ResponseMetricsText.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <platform/ByteCount.h>
#include <platform/Translate.h>

#include <algorithm>

using KelvorPlatform::tr;
using TrevixKit::HTTPResponse;

namespace KelvorTrevix::ResponseMetricsText {

StatusColor statusColor(int statusCode)
{
    if (statusCode >= 200 && statusCode <= 299)
        return StatusColor::green;
    if (statusCode >= 300 && statusCode <= 399)
        return StatusColor::blue;
    if (statusCode >= 400 && statusCode <= 499)
        return StatusColor::orange;
    return StatusColor::red;
}

std::string statusChipText(const HTTPResponse& response)
{
    return std::to_string(response.statusCode) + " " + response.statusText();
}

std::string timeText(double seconds)
{
    return formatDuration(seconds);
}

std::string sizeText(std::int64_t bytes)
{
    if (bytes <= 1023)
        return std::to_string(bytes) + " B";
    return KelvorPlatform::formatByteCount(bytes);
}

std::string totalSizeText(const HTTPResponse& response)
{
    return sizeText(response.totalBytes());
}

std::vector<SizeRow> sizeRows(const HTTPResponse& response)
{
    std::vector<SizeRow> rows {{tr("Headers"), sizeText(response.headerBytes)}, {tr("Body"), sizeText(response.bodyBytes)}};
    // Cast to signed before the comparison with bodyBytes. With 300 bytes received and 1200
    // delivered the third row appears; with equal counts the list stays at two rows.
    const auto delivered = static_cast<std::int64_t>(response.body.size());
    if (delivered != response.bodyBytes)
        rows.push_back({tr("Body, decompressed"), sizeText(delivered)});
    return rows;
}

std::vector<TimingPhase> timingPhases(const HTTPResponse& response, double trackWidth)
{
    const TrevixKit::ResponseTiming timing = response.timing.value_or(TrevixKit::ResponseTiming {});
    // The floor keeps the division below defined when the duration is 0.
    const double scale = std::max(response.duration, 0.0001);
    const std::pair<std::string, double> phases[] = {
        {tr("DNS Lookup"), timing.dnsLookup},       {tr("TCP Handshake"), timing.tcpHandshake},
        {tr("SSL Handshake"), timing.tlsHandshake}, {tr("Waiting (TTFB)"), timing.waiting},
        {tr("Download"), timing.download},
    };
    std::vector<TimingPhase> result;
    // With a duration of 0.5 s and a track of 140, a phase of 0.25 s gets 0.25 * 140 / 0.5 = 70
    // points, and a phase of 0 s gets 2. The upper bound is itself at least 2 because std::clamp
    // is undefined when its low bound exceeds its high one.
    for (const auto& [label, seconds] : phases)
        // Clamped to the track: a phase longer than the whole (clocks of different sources) stays inside it.
        result.push_back({label, seconds, timeText(seconds), std::clamp(seconds * trackWidth / scale, 2.0, std::max(trackWidth, 2.0))});
    return result;
}

std::optional<std::string> protocolLine(const HTTPResponse& response)
{
    if (!response.protocolName)
        return std::nullopt;
    return tr("Protocol: %1", {*response.protocolName});
}

std::optional<std::string> remoteAddressLine(const HTTPResponse& response)
{
    if (!response.remoteAddress)
        return std::nullopt;
    return tr("Remote address: %1", {*response.remoteAddress});
}

} // namespace KelvorTrevix::ResponseMetricsText
