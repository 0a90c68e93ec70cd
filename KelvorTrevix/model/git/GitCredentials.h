#pragma once
#include <KelvorTrevix/model/app/Observed.h>
#include <TrevixKit/execution/SecretStore.h>
#include <TrevixKit/git/GitTool.h>
#include <askpass/AskPass.h>
#include <platform/Executor.h>
#include <platform/UUID.h>

#include <boost/asio/io_context.hpp>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

class AskPassServer;

namespace KelvorTrevix {

// The answerer of the questions git and ssh ask while a git operation runs: sign-ins, key
// passphrases, unknown server keys and passwords. It owns the askpass server, answers at once
// from what it knows (published host keys, a remembered sign-in in the keyring, a password given
// with a user name, refusals while nobody may be asked) or queues a prompt for the credential
// sheet. Typed values stay in memory only, are never logged and are dropped at begin().
//
// Confined to the model's executor; the server's io threads only post questions to it.
class Credentials : public std::enable_shared_from_this<Credentials> {
public:
    using Reply = std::function<void(AskPass::Answer)>;

    struct Prompt {
        struct SignIn {
            std::string host;
            std::string username;
            std::optional<std::string> error;
            bool fromHelper = false;
            bool canForget = false;
            bool operator==(const SignIn&) const = default;
        };
        struct Passphrase {
            std::string key;
            bool retry = false;
            bool operator==(const Passphrase&) const = default;
        };
        struct HostKey {
            std::string host;
            std::string keyType;
            std::string fingerprint;
            bool operator==(const HostKey&) const = default;
        };
        struct Password {
            std::string prompt;
            bool operator==(const Password&) const = default;
        };
        using Kind = std::variant<SignIn, Passphrase, HostKey, Password>;

        KelvorPlatform::UUID id = KelvorPlatform::UUID::random();
        Kind kind;
        std::shared_ptr<Reply> reply;   // called once

        // A prompt is a new item for the sheet whenever its id is new.
        bool operator==(const Prompt& other) const { return id == other.id; }
    };

    struct Mismatch {
        std::string host;
        std::string fingerprint;
        bool operator==(const Mismatch&) const = default;
    };

    // The keyring items of remembered sign-ins.
    static constexpr std::string_view keyringService = "com.kelvor.kelvortrevix.git";
    static constexpr std::string_view keyringAccount = "sign-ins";

    // `io` serves the askpass link (none: no server, every question of git goes unanswered);
    // `signIns` keeps remembered sign-ins (the keyring in the application).
    static std::shared_ptr<Credentials> create(KelvorPlatform::Executor& executor, boost::asio::io_context* io,
                                               std::shared_ptr<TrevixKit::SecretStore> signIns,
                                               std::filesystem::path askPassProgram);
    ~Credentials();
    Credentials(const Credentials&) = delete;
    Credentials& operator=(const Credentials&) = delete;

    Observed<std::optional<Prompt>> prompt;
    Observed<std::vector<Prompt>> waiting;
    Observed<bool> interactive {true};
    Observed<bool> tokenRejected {false};
    Observed<bool> cancelled {false};
    Observed<std::optional<Mismatch>> mismatch;
    Observed<std::map<std::string, int>> passphrases;
    Observed<std::set<std::string>> rejectedHosts;

    const std::shared_ptr<AskPassServer>& server() const { return m_server; }
    const std::filesystem::path& askPassProgram() const { return m_askPassProgram; }

    // The tool whose git and ssh ask this answerer through the askpass program.
    TrevixKit::GitTool gitTool(const std::filesystem::path& executable) const;
    // Before every operation.
    void begin(bool interactive);
    // One question of git or ssh; replies at once or queues a prompt.
    void handle(AskPass::Question question, Reply reply);
    // Answers the current prompt; false (nothing answered) for a text holding a line break or
    // NUL, or when no prompt is shown.
    bool answer(std::string text, bool cancelled);
    // Answers a current sign-in prompt; false when it is not one or a value holds a line break.
    bool signIn(std::string user, std::string password, bool remember);
    void cancel();
    // Answers every shown and waiting question with the cancel answer (git that asked has
    // ended, or the application stops it).
    void dropQuestions();
    // A credential "get" that the keyring could not answer: a sign-in prompt, or "quit=1" when
    // nobody may be asked.
    void askForSignIn(const AskPass::Question& question, Reply reply);

    // A typed value without one trailing line break; none when a CR, LF or NUL stays in it.
    static std::optional<std::string> typedValue(std::string value);

private:
    Credentials(KelvorPlatform::Executor& executor, std::shared_ptr<TrevixKit::SecretStore> signIns,
                std::filesystem::path askPassProgram);
    void ask(Prompt::Kind kind, Reply reply);
    // Answers the current prompt as given and shows the next one.
    bool deliver(std::string text, bool cancelled);
    void handleCredential(const AskPass::Question& question, Reply reply);
    void handlePrompt(const AskPass::Question& question, Reply reply);
    static std::string signInKey(const AskPass::Question& question);

    KelvorPlatform::Executor& m_executor;
    std::shared_ptr<TrevixKit::SecretStore> m_signIns;
    std::shared_ptr<std::mutex> m_keyringLock = std::make_shared<std::mutex>();
    std::filesystem::path m_askPassProgram;
    std::shared_ptr<AskPassServer> m_server;
    // The password given with a user name, for git's next password question about that host.
    struct KeptPassword {
        std::string host;
        std::string password;
    };
    std::optional<KeptPassword> m_passwordForNextPrompt;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // Questions of git received and not answered yet; read by git's runs on the workers.
    std::shared_ptr<std::atomic<int>> m_openQuestions = std::make_shared<std::atomic<int>>(0);
};

} // namespace KelvorTrevix
