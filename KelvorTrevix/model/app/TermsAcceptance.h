#pragma once
#include <mcp-link/TrevixMCP.h>

#include <boost/signals2/signal.hpp>

#include <chrono>
#include <functional>
#include <string_view>

namespace KelvorPlatform {
class UserDefaults;
}

namespace KelvorTrevix {

// Whether the user has accepted this build's terms of use, and what starts once they do.
// The shell keeps one for the life of the process; the record itself is two user defaults
// that the AI bridge reads too. Main thread.
class TermsAcceptance {
public:
    static constexpr std::string_view currentVersion = TrevixMCP::currentTermsVersion;
    static constexpr std::string_view versionKey = TrevixMCP::termsAcceptedVersionKey;
    static constexpr std::string_view dateKey = TrevixMCP::termsAcceptedAtKey;

    // Not accepted, with no record behind it: accept() then writes nothing.
    TermsAcceptance() = default;
    // Accepted when the defaults record the current version; reads only, once: a change made
    // by another process counts from the next launch.
    explicit TermsAcceptance(KelvorPlatform::UserDefaults&);

    // Changed by accept() (tests set it directly).
    bool isAccepted = false;
    // Run once, inside accept(), when the terms have just been accepted.
    std::function<void()> onAccept;
    // Fires when accept() turns isAccepted on.
    boost::signals2::signal<void()> changed;

    // Records the acceptance (the current version and the moment), turns isAccepted on, tells
    // the observers and runs onAccept. Does nothing once accepted. A record that cannot be
    // written is logged; the terms still count as accepted for this process.
    void accept(std::chrono::system_clock::time_point at);

private:
    KelvorPlatform::UserDefaults* m_defaults = nullptr;
};

} // namespace KelvorTrevix
