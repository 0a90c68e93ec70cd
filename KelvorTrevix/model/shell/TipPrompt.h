#pragma once
#include <platform/Task.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace KelvorPlatform {
class UserDefaults;
}

namespace KelvorTrevix {

// The thank-you panel of a quit from the menu: it offers the maker's tip page until the page
// has been opened for the running version, and never holds the quit back. Main thread.
class TipPrompt {
public:
    // What the window does for the prompt.
    struct Hooks {
        // Shows the panel and calls `finish` once: true for the tip button, false for Not Now
        // or a close by the window manager.
        std::function<void(std::function<void(bool tip)> finish)> showPanel;
        // Opens an address in the user's browser.
        std::function<void(const std::string& url)> openURL;
        // Takes the panel away unanswered, which is a Not Now.
        std::function<void()> closePanel;
    };

    // The panel's texts, for the view.
    struct Texts {
        std::string windowTitle;       // "Thank you for using KelvorTrevix"
        std::string heading;           // the same, above the sentence
        std::string body;
        std::string caption;           // "Opens Buy Me a Coffee in your browser."
        std::string tipFace;           // what the tip button shows: "Buy Me a Coffee"
        std::string tipLabel;          // the tip button's accessible name, read out, not shown
        std::string tipIdentifier;     // "tip.buymeacoffee"
        std::string notNow;            // "Not Now"
        std::string notNowIdentifier;  // "tip.notNow"
    };

    static constexpr std::string_view openedVersionKey = "tipPageOpenedVersion";
    static constexpr std::string_view serviceName = "Buy Me a Coffee";
    static constexpr std::string_view tipPageURL = "https://www.buymeacoffee.com/kelvortrevix";

    // `version` is the application's version text, versionText() of its two numbers.
    TipPrompt(KelvorPlatform::UserDefaults&, std::string version, Hooks);

    // The short version ("?" when missing), then a space and the build number in parentheses
    // when there is one.
    static std::string versionText(const std::optional<std::string>& shortVersion, const std::optional<std::string>& build);
    const std::string& currentVersion() const { return m_version; }
    static Texts texts();

    // Whether a quit from the menu would show the panel now.
    bool wouldOffer(bool termsAccepted) const;
    // The quit's step for a quit from the menu: shows the panel when wouldOffer(), and ends when
    // it has been answered (the tip button opens the page). Never fails.
    KelvorPlatform::Task<void> offerAtQuit(bool termsAccepted);
    // A quit that cannot wait for the user (a signal): the panel goes as if Not Now.
    void closePanel();
    // Records the running version and opens the tip page (also the Help menu's item).
    void openTipPage();

private:
    KelvorPlatform::UserDefaults& m_defaults;
    std::string m_version;
    Hooks m_hooks;
};

} // namespace KelvorTrevix
