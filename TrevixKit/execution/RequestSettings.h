#pragma once
#include <string>

namespace TrevixKit {

// The application-wide defaults of one send, read afresh from the settings for each send.
struct RequestSettings {
    double timeout = 0;   // seconds; 0 waits as long as the server takes
    bool followRedirects = true;
    bool verifyTLS = true;
    std::string userAgent;   // "KelvorTrevix/" and the application's version

    bool operator==(const RequestSettings&) const = default;
};

} // namespace TrevixKit
