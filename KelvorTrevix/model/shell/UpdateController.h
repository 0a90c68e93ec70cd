#pragma once
#include <KelvorTrevix/model/app/Observed.h>

#include <optional>
#include <string>
#include <string_view>

namespace KelvorPlatform {
class UserDefaults;
}

namespace KelvorTrevix {

// Software updates. Linux has no in-application updater: the system's package manager brings
// new versions. A build made with an update feed (its address and signing key) shows "Check
// for Updates…", which tells the user so; a build without one shows no item and keeps no
// updater state at all. Main thread.
class UpdateController {
public:
    // The two update settings a build is made with; an empty text counts as absent.
    struct Settings {
        std::string feedURL;
        std::string publicKey;
    };

    // Where the automatic-checks switch is kept while the build has a feed.
    static constexpr std::string_view automaticChecksKey = "automaticUpdateChecks";

    UpdateController(KelvorPlatform::UserDefaults&, Settings);

    // Both settings present; fixed at creation. The menu item exists only then.
    bool isConfigured() const { return m_configured; }

    // The settings window's switch; false and unchanged while the build has no feed. Stored
    // on every assignment while configured; observers told only of a change.
    bool automaticallyChecks() const { return m_automaticallyChecks.get(); }
    void setAutomaticallyChecks(bool);
    boost::signals2::signal<void()>& automaticallyChecksChanged() { return m_automaticallyChecks.changed; }

    // The user chose "Check for Updates…": logs it, and while configured sets `notice` to the
    // text that says where updates come from.
    void checkForUpdates();
    // The answer to the last check, shown once by the window; it clears it when closed.
    Observed<std::optional<std::string>, Notify::always> notice;

    static std::string menuTitle();     // "Check for Updates…"
    static std::string noticeTitle();   // "Check for Updates"
    static std::string noticeText();

private:
    KelvorPlatform::UserDefaults& m_defaults;
    bool m_configured = false;
    Observed<bool> m_automaticallyChecks {false};
};

} // namespace KelvorTrevix
