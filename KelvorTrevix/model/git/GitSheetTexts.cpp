/*
 * Builds the wording and button rules of the git sheets from plain values, without keeping any
 * state between calls. Branch names, hosts and key names go through shownName before they enter a
 * sentence, and sentences go through tr. The sign-in texts all ask hostingService first, so one
 * exact host match decides the hint, the field label and the link together. The identity helpers
 * run in a chain: the passwd entry is read, its gecos is cut and checked, and the login name
 * stands in when that yields nothing.
 */
#include <KelvorTrevix/model/git/GitSheetTexts.h>

#include <KelvorTrevix/model/shared/OutsideText.h>
#include <platform/Translate.h>

#include <array>
#include <pwd.h>
#include <unistd.h>

namespace KelvorTrevix::GitSheetTexts {

using KelvorPlatform::tr;

namespace {

// Walks the text one sequence at a time: the lead byte's high bits give the length, then the bytes
// after it must be continuations. Empty text passes, so identityName tests for emptiness itself.
bool isValidUTF8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Length 0 marks a byte that can't start a sequence, such as a stray continuation byte. A
        // Latin-1 name ending in 0xE9 reads as a lead byte of three, runs past the end and fails
        // on the next test.
        std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        // The length test above has to come first: it keeps text[i + k] inside the view.
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2)
                return false;
        // 0xC0 and 0xC1 could only encode values below 0x80, which have a one-byte form.
        if (length == 2 && c < 0xC2)
            return false;   // overlong
        i += length;
    }
    return true;
}

} // namespace

std::string branchLabel(const std::optional<std::string>& branch)
{
    return branch ? shownName(*branch) : tr("No Branch");
}

std::string switchTitle(std::string_view target)
{
    return tr("Switch to %1", {shownName(target)});
}

// One change has a sentence of its own because "it" and "them" differ. Any other count, zero
// included, takes the plural form with the number in it.
std::string switchQuestion(std::int64_t changes, const std::optional<std::string>& branch)
{
    const std::string b = branchLabel(branch);
    if (changes == 1)
        return tr("You have 1 change on %1 that isn’t committed. What should happen to it?", {b});
    return tr("You have %1 changes on %2 that aren’t committed. What should happen to them?", {std::to_string(changes), b});
}

std::string bringTitle(std::string_view target)
{
    return tr("Bring my changes to %1", {shownName(target)});
}

std::string leaveTitle(std::string_view branch)
{
    return tr("Leave them on %1", {shownName(branch)});
}

bool offersLeave(const std::optional<std::string>& branch)
{
    return branch.has_value();
}

// Joins two or three sentences with spaces: the start, the changes if there are any, and where the
// branch lives. With no changes the middle one is left out, so the text holds no gap or "0
// changes".
std::string newBranchExplanation(const std::optional<std::string>& branch, std::int64_t changes)
{
    std::string text = tr("Starts from %1.", {branchLabel(branch)});
    if (changes == 1)
        text += " " + tr("Your change not committed comes along.");
    else if (changes > 1)
        text += " " + tr("Your %1 changes not committed come along.", {std::to_string(changes)});
    return text + " " + tr("It stays on this computer until you publish it.");
}

std::string deleteTitle(std::string_view name)
{
    return tr("Delete %1?", {shownName(name)});
}

std::string deleteButton(bool loses)
{
    return loses ? tr("Delete Anyway") : tr("Delete");
}

std::optional<HostingService> hostingService(std::string_view host)
{
    // Built once, on the first call. The advice is therefore kept untranslated here, marked with
    // KT_TR_NOOP, and signInHint passes it through tr each time it is shown.
    static const std::array<HostingService, 3> services {{
        {"github.com", "GitHub",
         "https://docs.github.com/en/authentication/keeping-your-account-and-data-secure/managing-your-personal-access-tokens",
         KT_TR_NOOP("GitHub doesn’t accept your account password here: use a personal access token.")},
        {"gitlab.com", "GitLab", "https://docs.gitlab.com/user/profile/personal_access_tokens/",
         KT_TR_NOOP("Use a personal access token with read and write access to the repository.")},
        {"bitbucket.org", "Bitbucket", "https://support.atlassian.com/bitbucket-cloud/docs/api-tokens/",
         KT_TR_NOOP("Use an API token with access to the repository.")},
    }};
    for (const auto& service : services)
        if (service.host == host)
            return service;
    return std::nullopt;
}

std::string signInTitle(std::string_view host)
{
    return tr("Sign in to %1", {shownName(host)});
}

std::string signInHint(std::string_view host)
{
    // The first sentence ends in a space because the service's advice is appended directly to it.
    if (auto service = hostingService(host))
        return tr("Git needs a password for %1. ", {service->host}) + tr(service->advice);
    return tr("Git needs a user name and a password or token for %1.", {shownName(host)});
}

std::string secretLabel(std::string_view host)
{
    return hostingService(host) ? tr("Personal access token") : tr("Password or token");
}

std::string tokenLinkText(std::string_view host)
{
    auto service = hostingService(host);
    return service ? tr("How to create a token on %1", {service->name}) : std::string();
}

// The user name counts only when the sheet asks for it; an empty one doesn't hold back a sheet
// that shows just the secret.
bool canSend(std::string_view username, std::string_view secret, bool asksUsername)
{
    return !secret.empty() && (!asksUsername || !username.empty());
}

// Names the key by its last path part: "/home/ada/.ssh/id_work" gives "id_work". When the key
// doesn't exist the path is ignored and the general sentence is used.
std::string passphraseMessage(std::string_view key, bool keyExists)
{
    if (!keyExists)
        return tr("Git needs the passphrase of your SSH key to connect.");
    std::string_view name = key;
    // Ending slashes go first, or the part after the last slash would be empty. The size test
    // leaves a path of slashes alone as "/", which the next step then keeps whole.
    while (name.size() > 1 && name.back() == '/')
        name.remove_suffix(1);
    if (auto slash = name.rfind('/'); slash != std::string_view::npos && name.size() > 1)
        name = name.substr(slash + 1);
    return tr("Git needs the passphrase of %1 to connect.", {shownName(name)});
}

std::string hostKeyTitle(std::string_view host)
{
    return tr("First connection to %1", {shownName(host)});
}

std::string hostKeyMessage(std::string_view host)
{
    return tr("This computer hasn’t connected to %1 before. If you know the server’s fingerprint, check that it matches:", {shownName(host)});
}

// The kind is tested before canRetry, so a problem with the upstream name offers publishing
// whatever canRetry says. Each list has one default and one cancel button; a lone OK is both, so
// Return and Escape each close the sheet.
std::vector<ProblemButton> problemButtons(const GitProblem& problem)
{
    using Action = ProblemButton::Action;
    if (problem.kind == GitProblem::Kind::upstreamName)
        return {{"cancel", tr("Cancel"), Action::close, false, true},
                {"publish", tr("Publish as %1", {shownName(problem.branch)}), Action::publish, true, false}};
    if (!problem.canRetry)
        return {{"ok", tr("OK"), Action::close, true, true}};
    return {{"close", tr("Close"), Action::close, false, true}, {"retry", tr("Try Again"), Action::retry, true, false}};
}

std::string outputToggle(bool shows)
{
    return shows ? tr("Hide Git Output") : tr("Show Git Output");
}

// Other white space, such as a line break, stays. Text made up of spaces and tabs comes back
// empty, which canSaveIdentity and MoveTokenTexts::nameProblem rely on to spot a missing name.
std::string trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return std::string(text);
}

bool canSaveIdentity(std::string_view name, std::string_view email)
{
    return !trimmed(name).empty() && email.find('@') != std::string_view::npos;
}

// "Ada,Room 1" gives "Ada". A gecos of ",,," has nothing before its first comma and gives the
// login name, as does one that fails the UTF-8 check. Without a comma, find returns npos and
// substr keeps the whole text.
std::string identityName(std::optional<std::string_view> gecos, std::string_view login)
{
    if (gecos) {
        std::string_view full = gecos->substr(0, gecos->find(','));
        if (!full.empty() && isValidUTF8(full))
            return std::string(full);
    }
    return std::string(login);
}

std::string currentUserFullName()
{
    // The strings that entry points to are stored in this buffer, so it must outlive their use;
    // identityName returns its own copy. A record too large for the buffer makes the lookup fail,
    // and the name is then empty.
    std::array<char, 16384> buffer {};
    passwd entry {};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    // A string_view can't be built from a null pointer, hence the test before the gecos is
    // wrapped.
    std::optional<std::string_view> gecos;
    if (found->pw_gecos)
        gecos = std::string_view(found->pw_gecos);
    return identityName(gecos, found->pw_name ? found->pw_name : "");
}

std::vector<std::string> addressPieces(std::string_view address)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // Runs one step past the last character so that the end closes the final piece like a
    // separator. The end test stands first in the condition, which keeps address[i] from being
    // read there.
    for (std::size_t i = 0; i <= address.size(); ++i) {
        if (i == address.size() || address[i] == '/' || address[i] == ':') {
            if (i > start)
                pieces.emplace_back(address.substr(start, i - start));
            start = i + 1;
        }
    }
    return pieces;
}

} // namespace KelvorTrevix::GitSheetTexts
