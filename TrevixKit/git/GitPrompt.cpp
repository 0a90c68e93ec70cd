/*
 * Sorts the prompts of git and ssh by their English wording and checks host keys against a
 * built-in table. GitPrompt::parse picks the kind of prompt and pulls out the quoted key, address
 * or host; for a new host it also takes the key type and fingerprint. That host and fingerprint
 * have the form KnownHosts::verdict expects, so a caller can pass them on directly. Nothing here
 * keeps state between calls except the constant table, built on first use.
 */
#include <TrevixKit/git/GitPrompt.h>

#include <TrevixKit/git/GitText.h>
#include <platform/Text.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace TrevixKit {

namespace {

// The text between the first "'" and the next one; empty when either is missing.
std::string quoted(std::string_view text)
{
    const auto open = text.find('\'');
    if (open == std::string_view::npos)
        return {};
    const auto close = text.find('\'', open + 1);
    if (close == std::string_view::npos)
        return {};
    return std::string(text.substr(open + 1, close - open - 1));
}

bool isBase64(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/';
}

// The first "SHA256:" followed by 43 base64 characters.
std::string fingerprint(std::string_view text)
{
    // A SHA-256 digest has 256 bits, which take 43 base64 characters without padding. Near the end
    // of the text substr returns fewer, hence the size test; after a marker with too few valid
    // characters the search goes on to the next one.
    constexpr std::string_view marker = "SHA256:";
    for (auto at = text.find(marker); at != std::string_view::npos; at = text.find(marker, at + 1)) {
        const auto digits = text.substr(at + marker.size(), 43);
        if (digits.size() == 43 && std::all_of(digits.begin(), digits.end(), isBase64))
            return std::string(text.substr(at, marker.size() + 43));
    }
    return {};
}

// Each field is filled on its own and stays empty when its wording is absent. For a host quoted as
// "[Box]:2222 (...)" the first word is "[Box]:2222", the brackets give "Box", and the result is
// "box".
GitPrompt::NewHost newHost(std::string_view text)
{
    GitPrompt::NewHost result;
    constexpr std::string_view hostMarker = "authenticity of host '";
    if (const auto at = text.find(hostMarker); at != std::string_view::npos) {
        const auto rest = text.substr(at + hostMarker.size());
        if (const auto close = rest.find('\''); close != std::string_view::npos) {
            const auto part = rest.substr(0, close);
            const auto pieces = GitText::splitDroppingEmpty(part, ' ');
            std::string_view host = pieces.empty() ? part : pieces.front();
            if (host.starts_with("[")) {
                if (const auto end = host.find(']'); end != std::string_view::npos)
                    host = host.substr(1, end - 1);
            }
            result.host = KelvorPlatform::asciiLowercased(host);
        }
    }
    result.fingerprint = fingerprint(text);
    if (const auto at = text.find(" key fingerprint is"); at != std::string_view::npos) {
        std::string before(text.substr(0, at));
        // The key type starts a new line in the prompt. Without this step the last word of
        // "established.\nED25519" would be both parts together.
        std::replace(before.begin(), before.end(), '\n', ' ');
        const auto pieces = GitText::splitDroppingEmpty(before, ' ');
        if (!pieces.empty())
            result.keyType = std::string(pieces.back());
    }
    return result;
}

} // namespace

// The host question is searched for anywhere because other lines come before it, and it is tested
// first; the other kinds are tied to the start or the end of the text.
GitPrompt GitPrompt::parse(std::string_view text)
{
    if (text.find("Are you sure you want to continue connecting") != std::string_view::npos)
        return {newHost(text)};
    if (text.starts_with("Enter passphrase for"))
        return {Passphrase {quoted(text)}};
    if (text.starts_with("Username for"))
        return {Username {quoted(text)}};
    if (text.starts_with("Password for"))
        return {Password {quoted(text)}};
    // This is ssh's own form, where the address stands before the apostrophe and not between
    // quotes: "me@box's password: " gives "me@box".
    if (text.ends_with("'s password: ") || text.ends_with("'s password:"))
        return {Password {std::string(text.substr(0, text.find('\'')))}};
    return {Other {std::string(text)}};
}

namespace KnownHosts {

namespace {

// The services' own published lists of SSH host-key fingerprints.
const std::map<std::string, std::set<std::string>>& fingerprints()
{
    // Built once, and C++ makes that first call safe against other threads; afterwards the table
    // is only read. Its host names must be in lower case, since verdict() lower-cases the host
    // before the lookup.
    static const std::map<std::string, std::set<std::string>> table = [] {
        const std::set<std::string> github = {
            "SHA256:+DiY3wvvV6TuJJhbpZisF/zLDA0zPMSvHdkr4UvCOqU",   // ED25519
            "SHA256:p2QAMXNIC1TJYWeIOttrVc98/R1BUFWu3/LiyKgUfQM",   // ECDSA
            "SHA256:uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s",   // RSA
        };
        const std::set<std::string> gitlab = {
            "SHA256:eUXGGm1YGsMAS7vkcx6JOJdOGHPem5gQp4taiCfCLB8",   // ED25519
            "SHA256:HbW3g8zUjNSksFbqTiUWPWg2Bq1x8xdGUrliXFzSnUw",   // ECDSA
            "SHA256:ROQFvPThGrW4RuWLoL9tq9I9zJ42fK4XywyRtbOz/EQ",   // RSA
        };
        const std::set<std::string> bitbucket = {
            "SHA256:ybgmFkzwOSotHTHLJgHO0QN8L0xErw6vd0VhFA9m3SM",   // ED25519
            "SHA256:FC73VB6C4OQLSCrjEayhMp9UMxS97caD/Yyi2bhW/J0",   // ECDSA
            "SHA256:46OSHA1Rmj8E8ERTC6xkNcmGOw9oFxYr0WF6zWW8l1E",   // RSA
        };
        return std::map<std::string, std::set<std::string>> {
            {"github.com", github}, {"ssh.github.com", github}, {"gitlab.com", gitlab}, {"bitbucket.org", bitbucket}};
    }();
    return table;
}

} // namespace

// A listed host whose fingerprint could not be read gives mismatch; unknown is only for hosts that
// the table lacks.
Verdict verdict(std::string_view host, std::string_view fingerprint)
{
    const auto& table = fingerprints();
    const auto found = table.find(KelvorPlatform::asciiLowercased(host));
    if (found == table.end())
        return Verdict::unknown;
    return found->second.contains(std::string(fingerprint)) ? Verdict::trusted : Verdict::mismatch;
}

} // namespace KnownHosts

} // namespace TrevixKit
