#pragma once
// The texts and rules of the git sheets without widgets: what each sheet says for the model's
// state, which buttons it offers and when they are enabled. The views only lay them out.
#include <KelvorTrevix/model/git/GitModel.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace KelvorTrevix::GitSheetTexts {

// The current branch as sentences name it: "No Branch" when the repository is on none.
std::string branchLabel(const std::optional<std::string>& branch);

// ---- Branch sheets
std::string switchTitle(std::string_view target);
// The question of the switch sheet for `changes` rows not committed on `branch`.
std::string switchQuestion(std::int64_t changes, const std::optional<std::string>& branch);
std::string bringTitle(std::string_view target);
std::string leaveTitle(std::string_view branch);
// Whether the sheet offers to leave the changes behind: only while on a branch.
bool offersLeave(const std::optional<std::string>& branch);
std::string newBranchExplanation(const std::optional<std::string>& branch, std::int64_t changes);
inline constexpr std::string_view newBranchStart = "feature/";

// ---- Delete-branch alert
std::string deleteTitle(std::string_view name);
std::string deleteButton(bool loses);

// ---- Credential sheet
struct HostingService {
    std::string host;   // its public web host, compared exactly
    std::string name;   // "GitHub", "GitLab", "Bitbucket"
    std::string help;   // its page on making a token
    std::string advice; // the second sentence of the hint
};
// The hosting service whose web host is exactly `host`; none for any other host (letter case counts).
std::optional<HostingService> hostingService(std::string_view host);
std::string signInTitle(std::string_view host);
std::string signInHint(std::string_view host);
std::string secretLabel(std::string_view host);
std::string tokenLinkText(std::string_view host);   // empty for another host
// Sign In, Unlock and OK: enabled while every field they send holds something (spaces count).
bool canSend(std::string_view username, std::string_view secret, bool asksUsername);
// The passphrase message: names the key file when it exists.
std::string passphraseMessage(std::string_view key, bool keyExists);
std::string hostKeyTitle(std::string_view host);
std::string hostKeyMessage(std::string_view host);

// ---- Problem sheet
inline constexpr std::string_view sshAddCommand = "ssh-add ~/.ssh/id_ed25519";
struct ProblemButton {
    enum class Action { close, retry, publish };
    std::string name;   // object name part: "cancel", "close", "ok", "retry", "publish"
    std::string text;
    Action action = Action::close;
    bool isDefault = false;   // Return
    bool isCancel = false;    // Escape
    bool operator==(const ProblemButton&) const = default;
};
std::vector<ProblemButton> problemButtons(const GitProblem& problem);
std::string outputToggle(bool shows);

// ---- Identity sheet
// Commit is enabled while the trimmed name holds something and the email as typed holds "@".
bool canSaveIdentity(std::string_view name, std::string_view email);
// Spaces and tabs off both ends.
std::string trimmed(std::string_view text);
// The identity sheet's starting name from a passwd entry: the gecos up to its first ",", else
// the login name; an empty or non-UTF-8 gecos counts as missing.
std::string identityName(std::optional<std::string_view> gecos, std::string_view login);
// The same for the user running this program.
std::string currentUserFullName();

// ---- Add-space sheet
// An address cut at every "/" and ":", empty pieces dropped.
std::vector<std::string> addressPieces(std::string_view address);

} // namespace KelvorTrevix::GitSheetTexts
