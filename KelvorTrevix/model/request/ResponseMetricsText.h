#pragma once
#include <TrevixKit/execution/HTTPResponse.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace KelvorTrevix {

// The texts of a received response's summary (status, time, size) and of its two popovers.
namespace ResponseMetricsText {

enum class StatusColor { green, blue, orange, red };
// 2xx green, 3xx blue, 4xx orange, anything else red.
StatusColor statusColor(int statusCode);
// "404 Not Found": the code and the status text, not translated.
std::string statusChipText(const TrevixKit::HTTPResponse&);

// "250 ms" below a second, "1.50 s" from there.
std::string timeText(double seconds);
// "512 B" up to 1,023 bytes (negative counts as given); binary units from 1,024 bytes.
std::string sizeText(std::int64_t bytes);

// The size button: the head and the body as received.
std::string totalSizeText(const TrevixKit::HTTPResponse&);
// The size popover's rows: "Headers", "Body", and "Body, decompressed" only when the
// delivered body differs in size from the body received.
struct SizeRow {
    std::string label;
    std::string size;
    bool operator==(const SizeRow&) const = default;
};
std::vector<SizeRow> sizeRows(const TrevixKit::HTTPResponse&);

// One phase of the timing popover, its bar scaled to the whole duration (at least 0.0001 s)
// over a track of `trackWidth` points, and never narrower than 2 points.
struct TimingPhase {
    std::string label;
    double seconds = 0;
    std::string time;
    double barWidth = 0;
    bool operator==(const TimingPhase&) const = default;
};
inline constexpr double timingTrackWidth = 140;
// "DNS Lookup", "TCP Handshake", "SSL Handshake", "Waiting (TTFB)", "Download"; all 0
// without timing.
std::vector<TimingPhase> timingPhases(const TrevixKit::HTTPResponse&, double trackWidth = timingTrackWidth);
// "Protocol: h2" and "Remote address: 127.0.0.1:8080", when the response has them.
std::optional<std::string> protocolLine(const TrevixKit::HTTPResponse&);
std::optional<std::string> remoteAddressLine(const TrevixKit::HTTPResponse&);

} // namespace ResponseMetricsText

} // namespace KelvorTrevix
