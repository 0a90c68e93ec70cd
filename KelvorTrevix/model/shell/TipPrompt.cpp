/*
 * Offers a tip panel when the application quits and opens the tip page if the user agrees.
 * offerAtQuit asks wouldOffer first, then waits for the panel's answer. openTipPage stores the
 * running version, which keeps the panel away until the version changes. A Not Now stores nothing,
 * so the offer comes again at the next quit.
 */
#include <KelvorTrevix/model/shell/TipPrompt.h>

#include <platform/Error.h>
#include <platform/Log.h>
#include <platform/Translate.h>
#include <platform/UserDefaults.h>

#include <algorithm>
#include <cctype>

namespace KelvorTrevix {

TipPrompt::TipPrompt(KelvorPlatform::UserDefaults& defaults, std::string version, Hooks hooks)
    : m_defaults(defaults)
    , m_version(std::move(version))
    , m_hooks(std::move(hooks))
{
}

std::string TipPrompt::versionText(const std::optional<std::string>& shortVersion, const std::optional<std::string>& build)
{
    // A build made without a build number shows its version alone, as About does.
    std::string text = shortVersion.value_or("?");
    if (build)
        text += " (" + *build + ")";
    return text;
}

TipPrompt::Texts TipPrompt::texts()
{
    using KelvorPlatform::tr;
    // The identifier is the service's name in lower case without spaces, so "Some Name" would give
    // "tip.somename". It isn't translated and stays the same in every language.
    std::string identifier = "tip.";
    for (char c : serviceName) {
        if (c != ' ')
            identifier += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return Texts {
        .windowTitle = tr("Thank you for using KelvorTrevix"),
        .heading = tr("Thank you for using KelvorTrevix"),
        .body = tr("KelvorTrevix is free. If you find it useful, you can support the project by buying me a coffee."),
        .caption = tr("Opens %1 in your browser.", {serviceName}),
        .tipFace = tr("Buy Me a Coffee"),
        .tipLabel = tr("Buy me a coffee: leave a tip on %1", {serviceName}),
        .tipIdentifier = identifier,
        .notNow = tr("Not Now"),
        .notNowIdentifier = "tip.notNow",
    };
}

bool TipPrompt::wouldOffer(bool termsAccepted) const
{
    return termsAccepted && m_defaults.stringValue(openedVersionKey) != m_version;
}

KelvorPlatform::Task<void> TipPrompt::offerAtQuit(bool termsAccepted)
{
    // Without a showPanel hook nobody could answer, so the quit goes on at once.
    if (!wouldOffer(termsAccepted) || !m_hooks.showPanel)
        co_return;
    bool tip = false;
    try {
        // The coroutine stays suspended here until the panel calls done. The lambda uses this
        // object's hooks, so the object has to live until then.
        tip = co_await KelvorPlatform::fromCallback<bool>([this](KelvorPlatform::Resolver<bool> done) {
            m_hooks.showPanel([done](bool answer) { done(answer); });
        });
    } catch (const KelvorPlatform::AbandonedError&) {
        tip = false;   // a panel that went away unanswered is a Not Now
    }
    if (tip)
        openTipPage();
}

void TipPrompt::closePanel()
{
    if (m_hooks.closePanel)
        m_hooks.closePanel();
}

void TipPrompt::openTipPage()
{
    try {
        // Stored before the page opens, and in its own try block, so that a failed write doesn't
        // stop the page.
        m_defaults.setString(openedVersionKey, m_version);
    } catch (const KelvorPlatform::Error& error) {
        // The page still opens; the prompt only comes back at the next quit.
        KelvorPlatform::log(KelvorPlatform::LogCategory::app, KelvorPlatform::LogLevel::error,
                            "The tip page’s version couldn’t be saved: " + error.description());
    }
    if (m_hooks.openURL)
        m_hooks.openURL(std::string(tipPageURL));
}

} // namespace KelvorTrevix
