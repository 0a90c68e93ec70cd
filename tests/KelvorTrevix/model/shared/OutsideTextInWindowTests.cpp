// Outside text as the window shows it, the console's secrets, and the modes of the files the
// program keeps for the user.
#include "../support/GitModelFixture.h"
#include "../support/ModelFixtures.h"

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/app/ConsoleRows.h>
#include <KelvorTrevix/model/connection/ConnectionLogTexts.h>
#include <KelvorTrevix/model/connection/ConnectionTabWiring.h>
#include <KelvorTrevix/model/git/ChooseFilesTexts.h>
#include <KelvorTrevix/model/git/CloneRun.h>
#include <KelvorTrevix/model/git/GitModel.h>
#include <KelvorTrevix/model/git/GitPanelTexts.h>
#include <KelvorTrevix/model/git/GitSheetTexts.h>
#include <KelvorTrevix/model/git/GitToolbarTexts.h>
#include <KelvorTrevix/model/git/MoveTokenTexts.h>
#include <KelvorTrevix/model/grpc/GRPCViewTexts.h>
#include <KelvorTrevix/model/shared/MarkedDocument.h>
#include <KelvorTrevix/model/shared/AuthChoice.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <TrevixKit/connections/ConnectionError.h>
#include <TrevixKit/connections/GRPCCall.h>
#include <TrevixKit/execution/RequestError.h>
#include <TrevixKit/transports/StreamTransport.h>
#include <TrevixKit/execution/MemorySecretStore.h>
#include <TrevixKit/storage/PersonalSpace.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <TrevixKit/connections/TransportEvent.h>
#include <mock/MockText.h>
#include <TrevixKit/merge/PullConflict.h>
#include <platform/AppPaths.h>

#include <boost/asio/error.hpp>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
namespace fs = std::filesystem;
using TrevixKit::KeyValue;

namespace {

mode_t modeOf(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// The umask for one test, so the team folder's modes don't depend on the runner's.
class Umask {
public:
    explicit Umask(mode_t mask) : m_saved(::umask(mask)) {}
    ~Umask() { ::umask(m_saved); }

private:
    mode_t m_saved;
};

// The code points of UTF-8 text (valid text only: the sentences under test are ours).
std::u32string codePoints(std::string_view text)
{
    std::u32string out;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (int i = 1; i < length && at + i < text.size(); ++i)
            c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
        out += c;
        at += length;
    }
    return out;
}

// Whether everything in a sentence that can reorder text (a bidi control other than the
// isolates, a right-to-left letter) sits inside an isolate, so the sentence's own words keep
// their order around it.
bool reorderingStaysIsolated(std::string_view sentence)
{
    int depth = 0;
    for (const char32_t c : codePoints(sentence)) {
        if (c == U'\n' || c == 0x2029) {
            depth = 0;
        } else if (c >= 0x2066 && c <= 0x2068) {
            ++depth;
        } else if (c == 0x2069) {
            depth = std::max(0, depth - 1);
        } else if (depth == 0 && ((c >= 0x202A && c <= 0x202E) || c == 0x200E || c == 0x200F || (c >= 0x0590 && c <= 0x08FF))) {
            return false;
        }
    }
    return true;
}

} // namespace

// The program's sentences that take a name or a message from outside: a server, git, a
// teammate's file, a .proto file. An override in the outside part can't turn our words around.
TEST(OutsideTextInWindow, OurSentencesIsolateWhatTheyQuote)
{
    using Finding = TrevixKit::WrittenSecrets::Finding;
    using State = TrevixKit::ConnectionSession::State;
    using TrevixKit::ConnectionEnding;
    AppHome home;
    const fs::path parent = home.folder("Clones");
    const fs::path top = home.folder("Repo");
    const std::string outsides[] = {"evil\u202Etxt.exe", "\u05E9\u05DC\u05D5\u05DD 2"};
    struct Sentence {
        const char* place;
        std::string ours;   // words of ours the sentence keeps
        std::function<std::string(const std::string&)> made;
    };
    const Sentence sentences[] = {
        {"clone failure", "Git said:", [](const std::string& x) { return CloneRun::failureMessage(TrevixKit::GitFailure::Reason::offline, "fatal: " + x); }},
        {"clone folder taken", "there. Choose another place.",
         [&](const std::string& x) {
             fs::create_directories(parent / x);
             const auto made = CloneRun::makeTarget(parent, x);
             return std::holds_alternative<std::string>(made) ? std::get<std::string>(made) : std::string();
         }},
        {"sign-in title", "Sign in to", [](const std::string& x) { return GitSheetTexts::signInTitle(x); }},
        {"sign-in hint", "Git needs a user name", [](const std::string& x) { return GitSheetTexts::signInHint(x); }},
        {"host key title", "First connection to", [](const std::string& x) { return GitSheetTexts::hostKeyTitle(x); }},
        {"host key message", "before. If you know", [](const std::string& x) { return GitSheetTexts::hostKeyMessage(x); }},
        {"passphrase", "to connect.", [](const std::string& x) { return GitSheetTexts::passphraseMessage("/home/ada/.ssh/" + x, true); }},
        {"token in a header", "Header \u00B7", [](const std::string& x) { return MoveTokenTexts::tokenPlaceLabel(Finding::Header {x}); }},
        {"token in auth", "Bearer Token \u00B7", [](const std::string& x) { return MoveTokenTexts::tokenPlaceLabel(Finding::Auth {"bearer", x}); }},
        {"token in an unknown auth", " \u00B7 key", [](const std::string& x) { return MoveTokenTexts::tokenPlaceLabel(Finding::Auth {x, "key"}); }},
        {"token in a handshake", "Handshake \u00B7", [](const std::string& x) { return MoveTokenTexts::tokenPlaceLabel(Finding::HandshakePayload {x}); }},
        {"variable replaced", "moving replaces it.", [](const std::string& x) { return MoveTokenTexts::replaceWarning("token", x); }},
        {"file chosen by hand", "isn’t a Collection v2 or an environment file.",
         [&](const std::string& x) {
             std::ofstream(top / (x + ".json")) << "not json";
             const auto added = ChooseFilesTexts::addedByHand(top, top / (x + ".json"));
             return std::holds_alternative<std::string>(added) ? std::get<std::string>(added) : std::string();
         }},
        {"connection opened", "connected to",
         [](const std::string& x) {
             TrevixKit::ResolvedConnection resolved;
             resolved.displayURL = "ws://h/" + x;
             return connectionOpenLine(resolved, x, false);
         }},
        {"connection closed", "Closed by the server",
         [](const std::string& x) {
             TrevixKit::ConnectionSummary summary;
             summary.url = "ws://h/" + x;
             summary.ending = ConnectionEnding::byServer(1000, x);
             summary.messages = 2;
             return connectionEndLine(summary, x, std::nullopt, std::chrono::system_clock::now()).text;
         }},
        {"server's reason", "Reason from the server:",
         [](const std::string& x) { return logBanner(State::closed(ConnectionEnding::byServer(1000, x)), std::nullopt)->detail.value_or(""); }},
        {"failed tests", "Failed: ",
         [](const std::string& x) { return logTestsChip({TrevixKit::TestResult(x, false), TrevixKit::TestResult("b", false)})->tooltip; }},
        {"message details", "retained",
         [](const std::string& x) {
             TrevixKit::LogEntry entry;
             entry.details = {"Topic " + x, "retained"};
             return logDetailLine(entry);
         }},
        {"gRPC call", "Calling", [](const std::string& x) { return GRPCViewTexts::progressText("pkg.Svc/" + x); }},
        {"close reason in the ending", "Closed by the server \u00B7 1000 \u00B7 \u201C",
         [](const std::string& x) { return ConnectionEnding::byServer(1000, x).text(); }},
        {"gRPC status message", "13 INTERNAL \u00B7 \u201C",
         [](const std::string& x) { return TrevixKit::GRPCStatus {13, x}.summary(); }},
        {"gRPC before a call", "The response, its metadata", [](const std::string& x) { return GRPCViewTexts::beforeCallMessage(x); }},
        {"sync help, server", "Pull and push with", [](const std::string& x) { return GitToolbarTexts::syncHelp(x, std::nullopt); }},
        {"sync help, failed check", "Couldn’t check",
         [](const std::string& x) { return GitToolbarTexts::syncHelp(x, "fatal: '/srv/" + x + "' does not appear"); }},
        {"branch menu's server section", "Only on", [](const std::string& x) { return GitToolbarTexts::remoteSection(x); }},
        {"changes panel, not checked", "not checked with",
         [](const std::string& x) { return GitPanelTexts::syncText(TrevixKit::GitStatus {.branch = "main", .upstream = "origin/main"}, x, std::nullopt, true); }},
        {"inherited auth", "This request uses",
         [](const std::string& x) { return AuthEditorText::inheritedLine(AuthEditorText::InheritedAuth {TrevixKit::Auth("bearer"), x}); }},
        {"URL not valid", "is not a valid URL.", [](const std::string& x) { return TrevixKit::RequestError::invalidURL(x).description(); }},
        {"header name not valid", "is not a valid header name.",
         [](const std::string& x) { return TrevixKit::RequestError::invalidHeaderName(x).description(); }},
        {"address not valid", "is not a valid address.",
         [](const std::string& x) { return TrevixKit::ConnectionError::invalidURL(x).description(); }},
        {"stream host not found", "Check the address.",
         [](const std::string& x) {
             return TrevixKit::StreamTransport::errorText(boost::asio::error::host_not_found, x + ":1883");
         }},
    };
    for (const Sentence& sentence : sentences) {
        for (const std::string& outside : outsides) {
            SCOPED_TRACE(std::string(sentence.place) + ": " + visibleText(outside));
            const std::string made = sentence.made(outside);
            EXPECT_NE(made.find(sentence.ours), std::string::npos) << visibleText(made);
            EXPECT_TRUE(reorderingStaysIsolated(made)) << visibleText(made);
        }
    }
}

// A team space whose server's path holds an override: the console's line about a failed check,
// with git's own message, the sync button's help, the Changes panel's branch row and a branch
// deletion's question keep our words in order around the path.
TEST(OutsideTextInWindow, GitSentencesIsolateTheServerAndGitsMessage)
{
    GitHarness harness;
    GitModel& git = harness.startAndRead();
    const fs::path missing = harness.home.folder("Servers") / "team\u202Etig.maet.git";
    harness.run(harness.folder, {"remote", "set-url", "origin", missing.string()});
    git.remote.set(std::nullopt);
    KelvorPlatform::runToCompletion(harness.executor, git.fetchOperation(false));
    ASSERT_TRUE(git.fetchProblem.get());
    ASSERT_FALSE(harness.model().console->empty());
    const std::string line = harness.model().console->back().message;
    EXPECT_TRUE(line.starts_with("Couldn’t check ")) << visibleText(line);
    EXPECT_NE(line.find(" for new commits: "), std::string::npos) << visibleText(line);
    EXPECT_TRUE(reorderingStaysIsolated(line)) << visibleText(line);
    const std::string help = GitToolbarTexts::syncHelp(git.hostName(), git.fetchProblem.get());
    EXPECT_TRUE(reorderingStaysIsolated(help)) << visibleText(help);
    const std::string row = GitPanelTexts::syncText(git.status.get(), git.hostName(), std::nullopt, true);
    EXPECT_TRUE(row.starts_with("not checked with ")) << visibleText(row);
    EXPECT_TRUE(reorderingStaysIsolated(row)) << visibleText(row);

    // Two commits on a branch the server never had.
    harness.run(harness.folder, {"checkout", "-q", "-b", "side"});
    harness.run(harness.folder, {"commit", "-q", "--allow-empty", "-m", "One"});
    harness.run(harness.folder, {"commit", "-q", "--allow-empty", "-m", "Two"});
    harness.run(harness.folder, {"checkout", "-q", "main"});
    ASSERT_TRUE(harness.settle());
    git.requestDeletion("side");
    ASSERT_TRUE(harness.waitFor([&] { return git.deleteRequest.get().has_value(); }));
    const std::string question = git.deleteRequest.get()->message;
    EXPECT_NE(question.find("2 commits that aren’t on "), std::string::npos) << visibleText(question);
    EXPECT_TRUE(reorderingStaysIsolated(question)) << visibleText(question);
    ASSERT_TRUE(harness.settle());
}

TEST(OutsideTextInWindow, ExactValuesShowEveryInvisibleAndBidiCharacter)
{
    struct Case {
        std::string text;
        std::string shown;
    };
    for (const auto& [text, shown] : std::initializer_list<Case> {
             {"abc\u202Ecod.exe", "abc\\u202Ecod.exe"},                    // override
             {"/items/\u202Egnp.exe", "/items/\\u202Egnp.exe"},
             {"a\u2066b\u2067c\u2068d\u2069e", "a\\u2066b\\u2067c\\u2068d\\u2069e"},   // isolates
             {"x\u202Ay\u202Bz\u202C", "x\\u202Ay\\u202Bz\\u202C"},        // embeddings, pop
             {"l\u200Er\u200Fa\u061C", "l\\u200Er\\u200Fa\\u061C"},        // marks
             {"zero\u200Bwidth\u200C\u200D\u2060\uFEFF", "zero\\u200Bwidth\\u200C\\u200D\\u2060\\uFEFF"},
             {"soft\u00ADhyphen", "soft\\u00ADhyphen"},
             {"tag\U000E0041", "tag\\u{E0041}"},
             {"line\u2028para\u2029", "line\\u2028para\\u2029"},
             {"tab\tand\nline", "tab\tand\nline"},
             {std::string("nul\0x", 5), "nul\\u0000x"},
             {"caf\u00e9 \u2192 \U0001F600 \u05E9\u05DC\u05D5\u05DD", "caf\u00e9 \u2192 \U0001F600 \u05E9\u05DC\u05D5\u05DD"},
             {"bad\xff", "bad\uFFFD"},
         }) {
        SCOPED_TRACE(shown);
        EXPECT_EQ(visibleText(text), shown);
    }
}

TEST(OutsideTextInWindow, IsolatedNamesKeepTheirCharactersAndCloseWhatTheyOpen)
{
    const std::string fsi = "\u2068";
    const std::string pdi = "\u2069";
    struct Case {
        std::string name;
        std::string shown;
    };
    for (const auto& [name, shown] : std::initializer_list<Case> {
             {"", ""},
             // Nothing that reorders: nothing to isolate.
             {"Users 2 (copy) \u00e9 \U0001F600", "Users 2 (copy) \u00e9 \U0001F600"},
             {"\u05E9\u05DC\u05D5\u05DD 2", fsi + "\u05E9\u05DC\u05D5\u05DD 2" + pdi},
             {"\u0633\u0644\u0627\u0645", fsi + "\u0633\u0644\u0627\u0645" + pdi},
             {"invoice\u202Efdp.exe", fsi + "invoice\u202Efdp.exe" + pdi},
             // An isolate the name leaves open gets its own closer; a closer it brings without
             // an opener gets its own opener: the outer pair still ends where the name does.
             {"open\u2067", fsi + "open\u2067" + pdi + pdi},
             {"close\u2069\u202Erest", fsi + fsi + "close\u2069\u202Erest" + pdi},
             // Each paragraph is wrapped on its own: the bidi algorithm resets at a break.
             {"one\n\u202Etwo", fsi + "one" + pdi + "\n" + fsi + "\u202Etwo" + pdi},
         }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(isolated(name), shown);
    }
}

TEST(OutsideTextInWindow, NamesShowTheirMarksAndStayIsolated)
{
    EXPECT_EQ(shownName("Get user \u202Egnp.exe"), "Get user \\u202Egnp.exe");
    EXPECT_EQ(shownName("Pet Store"), "Pet Store");
    // A right-to-left name keeps its letters and can't reach past itself.
    EXPECT_EQ(shownName("\u05E9\u05DC\u200F"), "\u2068\u05E9\u05DC\\u200F\u2069");
}

// A field shows visibleText(exact); each edit of what it shows comes back as the exact text,
// every character the user didn't touch kept.
// The sentences and rows the models and the libraries build around a name from a file, git, a
// server or a mock's document show its override as a mark and hold no control raw.
TEST(OutsideTextInWindow, SentencesAroundOutsideNamesHoldNoControlRaw)
{
    const std::string name = "x\u202Egnp.exe\u2067\u200F";
    ChangeRow row;
    row.name = name;
    row.place = "Shop \u203A " + name;
    row.paths = {"collections/" + name + ".json"};
    TrevixKit::GitCommit commit {"a1b2c3d", name, "e@example.test", std::chrono::system_clock::now(), {"p"}, name, {"x"}};
    TrevixKit::PullConflict conflict;
    conflict.theirAuthor = name;
    conflict.theirSummary = name;
    conflict.theirs = "theirs";
    TrevixKit::LogEntry received;
    received.kind = TrevixKit::LogEntryKind::received;
    received.text = "{\"a\": \"" + name + "\"}";
    const std::pair<const char*, std::function<std::string()>> cases[] = {
        {"change row's name", [&] { return GitPanelTexts::rowName(row); }},
        {"change row's place", [&] { return GitPanelTexts::rowPlace(row); }},
        {"change row's files", [&] { return GitPanelTexts::rowPaths(row); }},
        {"commit row's caption", [&] { return GitPanelTexts::commitDetail(commit, 4, commit.date); }},
        {"request strip's last change", [&] { return GitStripTexts::lastChangeText(name, "today", name); }},
        {"conflict's other side", [&] { return ConflictTexts::theirName(conflict) + ConflictTexts::theirsSubtitle(conflict); }},
        {"conflict's value", [&] { return ConflictTexts::valueLine(name); }},
        {"clone failure", [&] { return CloneRun::failureMessage(TrevixKit::GitFailure::Reason::offline, name); }},
        {"clone failure on its own", [&] { return CloneRun::failureMessage(TrevixKit::GitFailure::Reason::other, name); }},
        {"log row", [&] { return logOneLineText(received.text); }},
        {"opened message", [&] { return logOpenedText(received); }},
        {"refused handshake's body", [&] { return handshakeBodyText(name); }},
        {"close reason", [&] { return TrevixKit::ConnectionEnding::byServer(4001, name).text(); }},
        {"topic's chip", [&] { return logLabelChip(TrevixKit::MessageLabel::topic(name)).text; }},
        {"mock's answer", [&] { return TrevixMock::MockText::answerLabel("200", TrevixMock::MockAnswer::Body::example(name)); }},
    };
    for (const auto& [place, text] : cases) {
        const std::string shown = text();
        EXPECT_EQ(visibleText(shown), shown) << place << ": " << visibleText(shown);
        EXPECT_NE(shown.find("\\u202E"), std::string::npos) << place << ": " << visibleText(shown);
    }
}

TEST(OutsideTextInWindow, EditsOfMarkedTextKeepTheCharactersNotTouched)
{
    struct Case {
        const char* name;
        std::string exact;
        std::string shown;   // after the edit
        std::size_t cursor;  // in `shown`
        std::string expected;
        std::size_t expectedCursor;
    };
    const std::string override = "\u202E";
    for (const auto& c : std::initializer_list<Case> {
             {"typed at the end", "b=" + override + "lmth", "b=\\u202Elmthx", 13, "b=" + override + "lmthx", 10},
             {"typed before the mark", "b=" + override + "l", "b=x\\u202El", 3, "b=x" + override + "l", 3},
             {"a backslash typed in front of a mark", "x" + override, "x\\\\u202E", 2, "x\\" + override, 2},
             {"a character deleted before the mark", "ab" + override + "c", "a\\u202Ec", 1, "a" + override + "c", 1},
             {"backspace at the mark's end removes the character", "ab" + override + "c", "ab\\u202c", 7, "abc", 2},
             {"delete at the mark's start removes the character", "ab" + override + "c", "abu202Ec", 2, "abc", 2},
             {"typed inside a mark goes after it", "a" + override + "b", "a\\u20Z2Eb", 6, "a" + override + "Zb", 5},
             {"everything replaced", "a" + override + "b", "new", 3, "new", 3},
             {"a pasted control is kept as pasted", "ab", "a" + override + "b", 4, "a" + override + "b", 4},
             {"a typed escape is text", "a", "a\\u202E", 7, "a\\u202E", 7},
             {"same letter typed twice", "aa", "aaa", 1, "aaa", 1},
             {"after a letter of two bytes", "\u00E9" + override, "\u00E9\u00E9\\u202E", 4, "\u00E9\u00E9" + override, 4},
             {"invalid UTF-8 stays as it was", "a\xFF" "b", "a\uFFFDbc", 6, "a\xFF" "bc", 4},
             {"a zero-width space beside a tag character", std::string("a\u200B\U000E0041"), "a\\u200B\\u{E0041}!", 17,
              std::string("a\u200B\U000E0041!"), 9},
         }) {
        SCOPED_TRACE(c.name);
        ASSERT_LE(c.cursor, c.shown.size());
        const auto edit = MarkedText::edited(c.exact, c.shown, c.cursor);
        EXPECT_EQ(visibleText(edit.exact), visibleText(c.expected));
        EXPECT_EQ(edit.cursor, c.expectedCursor);
    }
    // Nothing changed: nothing lost.
    const std::string url = "https://h.test/?a=1&b=" + override + "lmth\u200B";
    EXPECT_EQ(MarkedText::edited(url, visibleText(url), 3).exact, url);

    // Offsets and copied parts.
    const std::string exact = "b=" + override + "lmth";   // shown "b=\u202Elmth"
    EXPECT_EQ(MarkedText::shownOffset(exact, 2), 2u);
    EXPECT_EQ(MarkedText::shownOffset(exact, 5), 8u);
    EXPECT_EQ(MarkedText::shownOffset(exact, 6), 9u);
    EXPECT_EQ(MarkedText::exactPart(exact, 0, 9), "b=" + override + "l");
    EXPECT_EQ(MarkedText::exactPart(exact, 4, 5), override);   // a mark cut into counts whole
    EXPECT_EQ(MarkedText::exactPart(exact, 8, 100), "lmth");
}

// What the user types is kept as typed, a mark's letters among them, and a mark the user left
// alone goes back as its character. The field tells the part its edit replaced (the selection,
// or the caret); a mark's letters typed over the mark change nothing the texts alone show.
// Compared byte for byte: a typed escape and the character it stands for look the same.
TEST(OutsideTextInWindow, ATypedMarkStaysTextAndAnUntouchedMarkItsCharacter)
{
    struct Case {
        const char* name;
        std::string exact;
        std::string shown;   // after the edit
        std::size_t cursor;  // in `shown`
        std::optional<MarkedText::Replaced> replaced;
        std::string expected;
        bool shownAsTyped = true;   // the field goes on showing what the user left in it
    };
    const std::string override = "\u202E";
    const std::string mark = "\\u202E";   // the six letters it shows as
    for (const auto& c : std::initializer_list<Case> {
             {"left alone", "a" + override + "b", "a" + mark + "b", 3, MarkedText::Replaced {3, 3}, "a" + override + "b"},
             {"left alone, with the caret's place unknown", "a" + override + "b", "a" + mark + "b", 3, std::nullopt, "a" + override + "b"},
             {"typed after it", "a" + override, "a" + mark + "x", 8, MarkedText::Replaced {7, 7}, "a" + override + "x"},
             {"the mark's letters typed after it", override, mark + mark, 12, MarkedText::Replaced {6, 6}, override + mark},
             {"the mark's letters typed before it", override, mark + mark, 6, MarkedText::Replaced {0, 0}, mark + override},
             {"the mark's letters pasted over it", override, mark, 6, MarkedText::Replaced {0, 6}, mark},
             {"the shown text pasted over all of it", "a" + override + "b", "a" + mark + "b", 8, MarkedText::Replaced {0, 8},
              "a" + mark + "b"},
             {"a backslash typed over it", "a" + override, "a\\", 2, MarkedText::Replaced {1, 7}, "a\\"},
             {"another mark's letters pasted over it", override, "\\u202F", 6, MarkedText::Replaced {0, 6}, "\\u202F"},
             {"part of it selected and typed over", "a" + override, "a\\u20x", 6, MarkedText::Replaced {5, 7}, "ax", false},
             {"a control typed is kept as typed", "ab", "a" + override + "b", 4, MarkedText::Replaced {1, 1}, "a" + override + "b", false},
             {"a control pasted over a mark", "a" + override, "a\u2066", 4, MarkedText::Replaced {1, 7}, "a\u2066", false},
             {"backspace at its end removes it", "a" + override + "b", "a\\u202b", 6, MarkedText::Replaced {7, 7}, "ab", false},
             {"the selection cut", "xa" + override + "b", "xb", 1, MarkedText::Replaced {1, 8}, "xb"},
             {"a stale part that the texts don't bear out", "a" + override, "a" + mark + "x", 8, MarkedText::Replaced {0, 1},
              "a" + override + "x"},
         }) {
        SCOPED_TRACE(c.name);
        ASSERT_LE(c.cursor, c.shown.size());
        const auto edit = MarkedText::edited(c.exact, c.shown, c.cursor, c.replaced);
        EXPECT_EQ(edit.exact, c.expected) << visibleText(edit.exact);
        if (c.shownAsTyped)
            EXPECT_EQ(visibleText(edit.exact), c.shown) << "the field shows what the user left in it";
    }
}

// Which texts show with marks: those visibleText changes, and in a multi-line editor not a
// text whose only such characters are the carriage returns of CRLF line breaks.
TEST(OutsideTextInWindow, OnlyTextsWithInvisibleOrInvalidCharactersShowMarks)
{
    struct Case {
        const char* name;
        std::string text;
        bool marks;
        bool inEditor;
    };
    for (const auto& c : std::initializer_list<Case> {
             {"printable ASCII, tabs and line feeds", "{\n\t\"a\": 1 }\n", false, false},
             {"letters of other scripts", "caf\u00E9 \u05E9\u05DC\u05D5\u05DD \U0001F600", false, false},
             {"a replacement character as written", "\uFFFD", false, false},
             {"CRLF line breaks", "a\r\nb\r\n", true, false},
             {"a carriage return of its own", "a\r\r\nb", true, true},
             {"an override between CRLF line breaks", "a\r\n\u202Eb\r\n", true, true},
             {"a delete control", "a\x7F", true, true},
             {"a zero-width space", "a\u200Bb", true, true},
             {"a tag character", "\U000E0041", true, true},
             {"invalid UTF-8", "a\xFF", true, true},
             {"a sequence cut short at the end", "a\xE2\x80", true, true},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(showsMarks(c.text), c.marks);
        EXPECT_EQ(showsMarks(c.text), visibleText(c.text) != c.text);
        EXPECT_EQ(MarkedDocument::needed(c.text), c.inEditor);
    }
}

// An editor's undo and redo show an earlier text with marks again: the exact text of that
// step comes back, with the controls the marks stand for, not their letters as typed.
TEST(OutsideTextInWindow, AMarkedDocumentsUndoAndRedoBringBackTheExactText)
{
    const std::string override = "\u202E";
    const std::string exact = "{\"a\":\"" + override + "lave\"}";
    const std::string shown = "{\"a\":\"\\u202Elave\"}";
    MarkedDocument document;
    document.reset(exact);
    EXPECT_EQ(document.shown(), shown);
    EXPECT_EQ(document.exactPart(6, 12), override);

    // Backspace at the mark's end: the control goes, and the rest of its mark with it.
    EXPECT_EQ(document.edited("{\"a\":\"\\u202lave\"}", 11), 6u);
    EXPECT_EQ(document.exact(), "{\"a\":\"lave\"}");
    EXPECT_EQ(document.shown(), "{\"a\":\"lave\"}");
    document.remember(2);
    // A pasted control is taken as pasted and shown as a mark.
    EXPECT_EQ(document.edited("{\"a\":\"l\u2066ave\"}", 10), 13u);
    EXPECT_EQ(document.exact(), "{\"a\":\"l\u2066ave\"}");
    EXPECT_EQ(document.shown(), "{\"a\":\"l\\u2066ave\"}");
    document.remember(4);

    document.restored("{\"a\":\"lave\"}", 2, 6);
    EXPECT_EQ(document.exact(), "{\"a\":\"lave\"}");
    document.restored(shown, 0, 6);
    EXPECT_EQ(document.exact(), exact) << "undone";
    document.restored("{\"a\":\"lave\"}", 2, 6);
    document.restored("{\"a\":\"l\\u2066ave\"}", 4, 13);
    EXPECT_EQ(document.exact(), "{\"a\":\"l\u2066ave\"}") << "redone";

    // An edit after an undo drops what could be redone: a step no longer held, or one that
    // showed another text, is mapped as an edit, the letters taken as written.
    document.restored("{\"a\":\"lave\"}", 2, 6);
    document.edited("{\"a\":\"lave\"}!", 13);
    document.remember(3);
    document.restored("{\"a\":\"l\\u2066ave\"}!", 4, 13);
    EXPECT_EQ(document.exact(), "{\"a\":\"l\\u2066ave\"}!");
    document.reset(exact, 5);
    document.restored("x" + shown, 5, 1);
    EXPECT_EQ(document.exact(), "x" + exact);
}

// A text put over a part of what an editor shows that is the very characters it shows leaves
// the editor's text as it was: only where the part holds or cuts into a mark does the exact
// text change (the mark's letters then stand as written), and the editor must follow it.
TEST(OutsideTextInWindow, ItsOwnLettersPutOverAMarkChangeTheExactTextAlone)
{
    const std::string override = "\u202E";
    MarkedDocument document;
    document.reset("a" + override + "b\u00e9");   // shown "a\u202Eb\u00e9", the mark at 1 to 7
    struct Case {
        const char* name;
        MarkedText::Replaced part;
        bool changes;
    };
    for (const auto& c : std::initializer_list<Case> {
             {"the mark", {1, 7}, true},
             {"all of the text", {0, 10}, true},
             {"part of the mark", {3, 5}, true},
             {"the mark's end and a letter after it", {6, 8}, true},
             {"a letter before the mark", {0, 1}, false},
             {"a letter of two bytes", {8, 10}, false},
             {"the caret alone", {7, 7}, false},
             {"a part past the text's end", {8, 40}, false},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(document.changedByItsOwnLetters(c.part), c.changes);
    }
    // What the editor then follows: the letters put over the mark stand as written.
    EXPECT_EQ(document.edited(document.shown(), 7, MarkedText::Replaced {1, 7}), 7u);
    EXPECT_EQ(document.exact(), "a\\u202Eb\u00e9");
    EXPECT_FALSE(document.changedByItsOwnLetters({1, 7}));
}

TEST(OutsideTextInWindow, AnAIAppsNameIsMarkedInTheConsolesLines)
{
    ModelHarness harness;
    harness.seed(TrevixKit::Collection("Shop", {requestItem("get", "Get user \u202Egnp.exe")}, "c-1"));
    AppModel& model = harness.start();
    ASSERT_TRUE(model.answerLinkCallAtOnce(MCPLink::Call {"get_request", R"({"request":"get"})", "<b>evil</b>\u202Eclient"}));
    ASSERT_FALSE(model.console->empty());
    EXPECT_EQ(model.console->back().message, "<b>evil</b>\\u202Eclient asked for get_request.");
}

TEST(OutsideTextInWindow, ConsoleShowsEachCharacterFromASecretAsADot)
{
    TrevixKit::VariableContext context;
    context.environment = {KeyValue("token", "s3cr3t-value", std::nullopt, true, "secret"),
                           KeyValue("spaced", "two words/\u00e9", std::nullopt, true, "secret"),
                           KeyValue("host", "api.example.test")};
    context.globals = {KeyValue("token", "global-is-shadowed", std::nullopt, true, "secret")};
    struct Case {
        std::string line;
        std::string shown;
    };
    for (const auto& [line, shown] : std::initializer_list<Case> {
             {"GET http://api.example.test/anything?t=s3cr3t-value 200 \u00b7 3 ms",
              "GET http://api.example.test/anything?t=" + dots(12) + " 200 \u00b7 3 ms"},
             {"GET http://h/s3cr3t-value/s3cr3t-value", "GET http://h/" + dots(12) + "/" + dots(12)},
             // As the URL carries it, percent-encoded, and as written.
             {"GET http://h/q?x=two%20words/%C3%A9&y=1", "GET http://h/q?x=" + dots(11) + "&y=1"},
             {"GET http://h/two words/\u00e9", "GET http://h/" + dots(11)},
             {"POST http://h/?x=two+words%2F\u00e9", "POST http://h/?x=" + dots(11)},
             // The variable that wins is the one masked; a shadowed global's value isn't sent.
             {"global-is-shadowed", "global-is-shadowed"},
         }) {
        SCOPED_TRACE(line);
        EXPECT_EQ(consoleMasked(line, context), shown);
    }
    // However short, a secret's characters don't show.
    TrevixKit::VariableContext shortSecret;
    shortSecret.collection = {KeyValue("pin", "42", std::nullopt, true, "secret")};
    EXPECT_EQ(consoleMasked("GET http://h/?pin=42 200", shortSecret), "GET http://h/?pin=" + dots(2) + " 200");
    TrevixKit::VariableContext none;
    none.environment = {KeyValue("token", "s3cr3t-value")};
    EXPECT_EQ(consoleMasked("GET http://h/?t=s3cr3t-value", none), "GET http://h/?t=s3cr3t-value");
}

// A request line's URL shows its invisible and bidi characters as marks, after masking, so a
// secret holding such a character stays dots, one per character, and nothing around it moves.
TEST(OutsideTextInWindow, ConsoleRequestLinesMarkTheURLAndKeepSecretsMasked)
{
    TrevixKit::VariableContext context;
    context.environment = {KeyValue("token", "ab\u202Ecd", std::nullopt, true, "secret"),
                           KeyValue("plain", "x\u202Ey")};
    struct Case {
        std::string url;
        std::string rest;
        std::string shown;
    };
    for (const auto& [url, rest, shown] : std::initializer_list<Case> {
             {"http://h/\u202Egnp.exe?q=\u200B1", " 200 \u00B7 3 ms", "GET http://h/\\u202Egnp.exe?q=\\u200B1 200 \u00B7 3 ms"},
             // The secret's override is one of its dots; the marks after it stay where they were.
             {"http://h/?t=ab\u202Ecd&u=\u2066", " 200", "GET http://h/?t=" + dots(5) + "&u=\\u2066 200"},
             {"http://h/?t=ab%E2%80%AEcd", " 200", "GET http://h/?t=" + dots(5) + " 200"},
             // A value that isn't secret shows its marks.
             {"http://h/x\u202Ey", " 200", "GET http://h/x\\u202Ey 200"},
             // Our own part is left as it is: the isolates of a quoted message stay isolates.
             {"http://h/", " \u2013 \u2068\u05E9\u2069", "GET http://h/ \u2013 \u2068\u05E9\u2069"},
         }) {
        SCOPED_TRACE(visibleText(url));
        EXPECT_EQ(consoleRequestLine("GET", url, rest, context), shown);
    }
}

TEST(OutsideTextInWindow, DataFolderPersonalSpaceAndItsFilesAreTheUsersAlone)
{
    AppHome home;   // HOME for this test
    const Umask umask(022);
    const fs::path data = KelvorPlatform::AppPaths::dataFolder();
    // As an earlier version left it.
    fs::create_directories(data);
    fs::permissions(data, fs::perms(0755));
    EXPECT_EQ(KelvorPlatform::AppPaths::createDataFolder(), data);
    EXPECT_EQ(modeOf(data), 0700u);

    const fs::path personal = data / "Personal";
    fs::create_directories(personal);
    fs::permissions(personal, fs::perms(0755));
    TrevixKit::createPersonalSpace(personal);
    EXPECT_EQ(modeOf(personal), 0700u);
    EXPECT_EQ(modeOf(personal / TrevixKit::WorkspaceFiles::markerFileName), 0600u);

    const auto save = [&](const fs::path& root) {
        TrevixKit::WorkspaceFiles files(root, home.folder("local-" + root.filename().string()),
                                        std::make_shared<TrevixKit::MemorySecretStore>());
        files.save(TrevixKit::Collection("Shop", {requestItem("r1", "Get user", "https://example.test/?token=abc")}, "c1"), false);
        files.save(TrevixKit::Collection("Shop", {requestItem("r1", "Get user", "https://example.test/?token=def")}, "c1"), false);
    };
    const auto modes = [](const fs::path& root) {
        std::set<std::pair<bool, mode_t>> found;   // (folder, mode) of everything written
        for (const auto& entry : fs::recursive_directory_iterator(root))
            found.insert({entry.is_directory(), modeOf(entry.path())});
        return found;
    };
    save(personal);
    EXPECT_EQ(modes(personal), (std::set<std::pair<bool, mode_t>> {{false, 0600}, {true, 0700}}));

    // A team folder follows its own modes and the umask, as git does in a repository.
    const fs::path team = home.folder("Team");
    fs::permissions(team, fs::perms(0755));
    TrevixKit::WorkspaceFiles::createSpace(team);
    save(team);
    EXPECT_EQ(modes(team), (std::set<std::pair<bool, mode_t>> {{false, 0644}, {true, 0755}}));
}
