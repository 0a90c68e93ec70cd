/*
 * Puts the questions of git and ssh to one Credentials object and checks what comes back: the
 * exact answer text, the prompt shown, or a change in an in-memory keyring. A question is either
 * answered at once or held until the test calls signIn, answer or cancel, and replies gather in a
 * single list in the order they are given. begin opens each phase, with true when prompts may be
 * shown and false for background work. Steps inside a test build on each other, because the
 * keyring, the refused hosts and the cancelled flag carry over from one to the next.
 */
#include <KelvorTrevix/model/git/GitCredentials.h>
#include <TrevixKit/execution/MemorySecretStore.h>
#include <platform/ManualExecutor.h>

#include <gtest/gtest.h>

using namespace KelvorTrevix;
using AskPass::Answer;
using AskPass::Question;

namespace {

// One Credentials object on a hand-driven executor. The program path holds an apostrophe on
// purpose, so that the shell quoting in the tool's settings is exercised.
struct Answerer {
    KelvorPlatform::ManualExecutor executor;
    std::shared_ptr<TrevixKit::MemorySecretStore> keyring = std::make_shared<TrevixKit::MemorySecretStore>();
    std::shared_ptr<Credentials> credentials = Credentials::create(executor, nullptr, keyring, "/opt/kt/it's/kelvortrevix-askpass");
    std::vector<Answer> answers;

    void ask(Question question)
    {
        // The callback captures this, so an Answerer must stay where it was created while a
        // question is open. A question that opens a prompt adds nothing to answers yet, which is
        // why answers.back() after it would still be the previous reply.
        credentials->handle(std::move(question), [this](Answer answer) { answers.push_back(std::move(answer)); });
        // The condition never holds, so the executor runs until its limit of 200 ms and queued
        // work gets its turn before the test looks.
        executor.runUntil([] { return false; }, std::chrono::milliseconds(200));
    }
    // The attributes are a list of key=value lines rather than a map, because capability[] comes
    // more than once in a request.
    static Question credential(std::string operation, std::vector<std::string> attributes)
    {
        Question question;
        question.kind = Question::Kind::credential;
        question.operation = std::move(operation);
        question.attributes = std::move(attributes);
        return question;
    }
    // The kind keeps its default here, so the text alone has to tell a passphrase, a username, a
    // password and a host key apart.
    static Question prompt(std::string text)
    {
        Question question;
        question.prompt = std::move(text);
        return question;
    }
};

} // namespace

TEST(GitCredentials, ToolAsksThroughTheProgram)
{
    Answerer answerer;
    const auto tool = answerer.credentials->gitTool("/usr/bin/git");
    EXPECT_EQ(tool.environment.at("GIT_ASKPASS"), "/opt/kt/it's/kelvortrevix-askpass");
    EXPECT_EQ(tool.environment.at("SSH_ASKPASS_REQUIRE"), "force");
    EXPECT_FALSE(tool.environment.contains("KELVOR_ASKPASS_SOCKET"));   // no server
    ASSERT_EQ(tool.settings.size(), 2u);
    // The empty value comes first because git then drops the helpers configured before it; in the
    // other order it would drop this program's own helper too.
    EXPECT_EQ(tool.settings[0], "credential.helper=");
    // Inside single quotes the shell has no escape, so the apostrophe closes the quote, stands
    // escaped, and opens it again: it's becomes 'it'\''s'. The leading ! makes git run the value
    // as a shell command.
    EXPECT_EQ(tool.settings[1], "credential.helper=!'/opt/kt/it'\\''s/kelvortrevix-askpass' credential");
}

TEST(GitCredentials, CredentialRequests)
{
    Answerer answerer;
    auto& credentials = *answerer.credentials;
    // Background: nobody is asked.
    credentials.begin(false);
    answerer.ask(Answerer::credential("get", {"protocol=https", "host=example.test"}));
    ASSERT_EQ(answerer.answers.size(), 1u);
    // quit=1 makes git stop there instead of going on to ask at a terminal.
    EXPECT_EQ(answerer.answers.back(), (Answer {"quit=1\n", false}));
    // Upper-case operations are not git's: empty answer, nothing changes.
    answerer.ask(Answerer::credential("GET", {"host=example.test"}));
    EXPECT_EQ(answerer.answers.back(), (Answer {"", false}));
    EXPECT_FALSE(credentials.prompt.get());

    // Interactive: a sign-in prompt, with canForget from git's capabilities.
    credentials.begin(true);
    answerer.ask(Answerer::credential("get", {"capability[]=state", "capability[]=authtype", "protocol=https", "host=example.test",
                                              "username=ada"}));
    ASSERT_TRUE(credentials.prompt.get());
    const auto* signIn = std::get_if<Credentials::Prompt::SignIn>(&credentials.prompt.get()->kind);
    ASSERT_TRUE(signIn);
    EXPECT_EQ(signIn->host, "example.test");
    EXPECT_EQ(signIn->username, "ada");
    EXPECT_TRUE(signIn->fromHelper);
    EXPECT_TRUE(signIn->canForget);
    EXPECT_FALSE(signIn->error);
    // A line break inside a value is refused; the prompt stays.
    EXPECT_FALSE(credentials.signIn("ada", "to\nken", true));
    EXPECT_TRUE(credentials.prompt.get());
    // One trailing line break is dropped.
    EXPECT_TRUE(credentials.signIn("ada", "token\n", false));
    // With the capabilities offered, a sign-in whose last argument is false goes back as an
    // ephemeral credential, which git's helpers are told not to save.
    EXPECT_EQ(answerer.answers.back(),
              (Answer {"capability[]=authtype\nauthtype=Basic\ncredential=YWRhOnRva2Vu\nephemeral=true\n", false}));

    // A store remembers the sign-in in the keyring; the next get needs no sheet, even in the background.
    answerer.ask(Answerer::credential("store", {"protocol=https", "host=example.test", "username=ada", "password=token"}));
    EXPECT_EQ(answerer.answers.back(), (Answer {"", false}));
    // The entry is keyed by protocol and host without the username, so the next get finds it
    // although it names no user.
    EXPECT_EQ(answerer.keyring->load().at("https://example.test").at("password"), "token");
    credentials.begin(false);
    answerer.ask(Answerer::credential("get", {"protocol=https", "host=example.test"}));
    EXPECT_EQ(answerer.answers.back(), (Answer {"username=ada\npassword=token\n", false}));

    // An erase forgets it and marks the host; the next sign-in says the token was refused.
    answerer.ask(Answerer::credential("erase", {"protocol=https", "host=example.test"}));
    // The checks come after both erases, so they show that a repeat does no harm, not what the
    // first one leaves alone.
    answerer.ask(Answerer::credential("erase", {"protocol=https", "host=example.test"}));
    EXPECT_TRUE(credentials.tokenRejected.get());
    EXPECT_EQ(credentials.rejectedHosts.get(), std::set<std::string> {"example.test"});
    EXPECT_TRUE(answerer.keyring->load().empty());
    credentials.begin(true);
    // begin clears this flag, yet the refusal itself is still remembered: the next prompt for the
    // host carries the error.
    EXPECT_FALSE(credentials.tokenRejected.get());
    answerer.ask(Answerer::credential("get", {"protocol=https", "host=example.test"}));
    ASSERT_TRUE(credentials.prompt.get());
    // Fetched again, since the earlier pointer belongs to a prompt that has been answered.
    signIn = std::get_if<Credentials::Prompt::SignIn>(&credentials.prompt.get()->kind);
    ASSERT_TRUE(signIn);
    EXPECT_EQ(signIn->error, std::optional<std::string>("example.test didn’t accept this token. Check it and try again."));
    // This request listed no capabilities, unlike the first one.
    EXPECT_FALSE(signIn->canForget);
    EXPECT_TRUE(credentials.signIn("ada", "new", false));   // cannot forget: the plain form
    EXPECT_EQ(answerer.answers.back(), (Answer {"username=ada\npassword=new\n", false}));
    answerer.ask(Answerer::credential("store", {"protocol=https", "host=example.test", "username=ada", "password=new"}));
    // Storing a new sign-in for the host lifts its refusal.
    EXPECT_TRUE(credentials.rejectedHosts->empty());
}

TEST(GitCredentials, PromptsOfGitAndSsh)
{
    Answerer answerer;
    auto& credentials = *answerer.credentials;
    credentials.begin(true);
    const std::string passphrase = "Enter passphrase for key '/home/ada/.ssh/id_ed25519': ";
    std::vector<bool> retries;
    for (int round = 0; round < 3; ++round) {
        answerer.ask(Answerer::prompt(passphrase));
        ASSERT_TRUE(credentials.prompt.get());
        retries.push_back(std::get<Credentials::Prompt::Passphrase>(credentials.prompt.get()->kind).retry);
        credentials.answer("wrong", false);
    }
    // The same passphrase question counts as a retry from its second time on within one begin; the
    // next begin starts the count over.
    EXPECT_EQ(retries, (std::vector<bool> {false, true, true}));
    credentials.begin(true);
    answerer.ask(Answerer::prompt(passphrase));
    EXPECT_FALSE(std::get<Credentials::Prompt::Passphrase>(credentials.prompt.get()->kind).retry);
    // A second question waits; cancelling the first shows it and stays cancelled.
    answerer.ask(Answerer::prompt("Something else? "));
    // Only the question behind the shown prompt is counted, not the shown one.
    EXPECT_EQ(credentials.waiting->size(), 1u);
    credentials.cancel();
    EXPECT_EQ(answerer.answers.back(), Answer::cancel());
    EXPECT_TRUE(credentials.cancelled.get());
    ASSERT_TRUE(credentials.prompt.get());
    // Text that fits no known form falls back to a plain password prompt.
    EXPECT_TRUE(std::holds_alternative<Credentials::Prompt::Password>(credentials.prompt.get()->kind));
    credentials.answer("x", false);
    EXPECT_TRUE(credentials.cancelled.get());
    // A sign-in answer to a passphrase prompt is ignored.
    answerer.ask(Answerer::prompt(passphrase));
    EXPECT_FALSE(credentials.signIn("ada", "pw", true));
    EXPECT_TRUE(credentials.prompt.get());
    credentials.cancel();

    // "Username for" then "Password for": the password typed with the name answers once, for that host only.
    credentials.begin(true);
    // Earlier steps left replies in the list, so the new ones are counted from here.
    const auto before = answerer.answers.size();
    answerer.ask(Answerer::prompt("Username for 'https://example.test': "));
    ASSERT_TRUE(credentials.signIn("ada", "pw", true));
    answerer.ask(Answerer::prompt("Password for 'https://ada@example.test': "));
    // One signIn gives two replies: the name at once, then the password without a second prompt.
    ASSERT_EQ(answerer.answers.size(), before + 2);
    EXPECT_EQ(answerer.answers[before], (Answer {"ada", false}));
    EXPECT_EQ(answerer.answers[before + 1], (Answer {"pw", false}));
    answerer.ask(Answerer::prompt("Password for 'https://ada@example.test': "));
    // The kept password was used up by the question before, so the same text asks again.
    EXPECT_TRUE(credentials.prompt.get());
    credentials.cancel();
    answerer.ask(Answerer::prompt("Username for 'https://example.test': "));
    ASSERT_TRUE(credentials.signIn("ada", "pw", true));
    answerer.ask(Answerer::prompt("Password for 'https://ada@other.test': "));
    EXPECT_TRUE(credentials.prompt.get());   // another host: asked, not answered with the kept one
    credentials.cancel();

    // Host keys: a listed host with another key is refused at once.
    const std::string unknownKey = "The authenticity of host 'github.com (140.82.121.4)' can't be established.\n"
                                   "ED25519 key fingerprint is SHA256:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA.\n"
                                   "Are you sure you want to continue connecting (yes/no/[fingerprint])? ";
    answerer.ask(Answerer::prompt(unknownKey));
    // The reply is no even though prompts are allowed in this phase, and the host is reported
    // without its IP address.
    EXPECT_EQ(answerer.answers.back(), (Answer {"no", false}));
    ASSERT_TRUE(credentials.mismatch.get());
    EXPECT_EQ(credentials.mismatch.get()->host, "github.com");

    // Background: nothing is shown.
    credentials.begin(false);
    answerer.ask(Answerer::prompt(passphrase));
    EXPECT_EQ(answerer.answers.back(), Answer::cancel());
    EXPECT_FALSE(credentials.prompt.get());
}
