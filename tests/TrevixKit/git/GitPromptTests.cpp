/*
 * Checks the reading of questions that git and ssh ask, and the judging of a host's key
 * fingerprint. parse sorts a question into a kind and pulls out its host, path or address; verdict
 * then tells a known host with the right fingerprint from one with another fingerprint and from a
 * host it doesn't know. Both are tested on fixed text alone.
 */
#include <TrevixKit/git/GitPrompt.h>

#include <gtest/gtest.h>

using namespace TrevixKit;
using Verdict = KnownHosts::Verdict;

TEST(GitPrompt, Kinds)
{
    const std::string sshNewHost = "The authenticity of host '[Git.Example.com]:2222 ([127.0.0.1]:2222)' can't be established.\n"
                                   "ED25519 key fingerprint is SHA256:+DiY3wvvV6TuJJhbpZisF/zLDA0zPMSvHdkr4UvCOqU.\n"
                                   "This key is not known by any other names.\n"
                                   "Are you sure you want to continue connecting (yes/no/[fingerprint])? ";
    struct Row { std::string_view text; GitPrompt prompt; };
    // A host comes out in lower case without brackets or port, and the fingerprint without the
    // full stop that ends its sentence. A known opening without a quoted value keeps its kind with
    // an empty value, while a text with no known opening is kept whole as Other.
    const Row rows[] = {
        {sshNewHost, {GitPrompt::NewHost {"git.example.com", "ED25519", "SHA256:+DiY3wvvV6TuJJhbpZisF/zLDA0zPMSvHdkr4UvCOqU"}}},
        {"The authenticity of host 'Host.Name (10.0.0.1)' can't be established.\nAre you sure you want to continue connecting",
         {GitPrompt::NewHost {"host.name", "", ""}}},
        {"Enter passphrase for key '/home/me/.ssh/id_ed25519': ", {GitPrompt::Passphrase {"/home/me/.ssh/id_ed25519"}}},
        {"Enter passphrase for /home/me/key:", {GitPrompt::Passphrase {""}}},
        {"Username for 'https://example.com': ", {GitPrompt::Username {"https://example.com"}}},
        {"Username for example: ", {GitPrompt::Username {""}}},
        {"Password for 'https://me@example.com': ", {GitPrompt::Password {"https://me@example.com"}}},
        {"Password for nothing", {GitPrompt::Password {""}}},
        {"git@example.com's password: ", {GitPrompt::Password {"git@example.com"}}},
        {"git@example.com's password:", {GitPrompt::Password {"git@example.com"}}},
        {"password for 'x': ", {GitPrompt::Other {"password for 'x': "}}},
        {"", {GitPrompt::Other {""}}},
    };
    for (const auto& [text, prompt] : rows)
        EXPECT_EQ(GitPrompt::parse(text), prompt) << text;
}

TEST(KnownHosts, Verdicts)
{
    const std::string github = "SHA256:+DiY3wvvV6TuJJhbpZisF/zLDA0zPMSvHdkr4UvCOqU";
    EXPECT_EQ(KnownHosts::verdict("github.com", github), Verdict::trusted);
    EXPECT_EQ(KnownHosts::verdict("SSH.GitHub.com", github), Verdict::trusted);   // hosts by lower case
    std::string otherCase = github;
    // Index 8 is the "D" right after "SHA256:+".
    otherCase[8] = 'd';
    EXPECT_EQ(KnownHosts::verdict("github.com", otherCase), Verdict::mismatch);   // fingerprints exactly
    // For a known host even an empty fingerprint is a mismatch; unknown is left for hosts without
    // an entry.
    EXPECT_EQ(KnownHosts::verdict("gitlab.com", ""), Verdict::mismatch);
    EXPECT_EQ(KnownHosts::verdict("gitlab.com", github), Verdict::mismatch);
    EXPECT_EQ(KnownHosts::verdict("example.com", github), Verdict::unknown);
}
