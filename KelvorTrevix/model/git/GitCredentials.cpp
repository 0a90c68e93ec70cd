/*
 * Turns askpass questions into replies. The server's handler posts a question to the executor,
 * where `handle` sends it down the credential-helper path or the text-prompt path; both reply from
 * known state or queue a prompt through `ask`. The sheet's side ends in `deliver`, which takes the
 * shown prompt away, promotes the next one and calls the stored reply. `begin` clears the state of
 * one operation and has to run before that operation's questions arrive; refused hosts outlive it.
 * Keyring work runs in coroutines that share ownership of the store and its lock, so it can finish
 * after the object is gone.
 */
#include <KelvorTrevix/model/git/GitCredentials.h>

#include <KelvorTrevix/model/shared/OutsideText.h>
#include <TrevixKit/git/GitPrompt.h>
#include <TrevixKit/git/GitRepository.h>
#include <askpass/AskPassServer.h>
#include <askpass/AskPassTool.h>
#include <platform/Base64.h>
#include <platform/Task.h>
#include <platform/Translate.h>

#include <algorithm>

namespace KelvorTrevix {

using namespace KelvorPlatform;
using AskPass::Answer;
using AskPass::Question;

namespace {

// One reply per question, whatever path answers it.
Credentials::Reply once(Credentials::Reply reply)
{
    // The reply sits behind a shared pointer because std::function copies its target: with a plain
    // capture each copy of the wrapper could answer once. Here the first call through any copy
    // empties the slot and later calls do nothing.
    auto shared = std::make_shared<Credentials::Reply>(std::move(reply));
    return [shared](Answer answer) {
        if (auto reply = std::exchange(*shared, nullptr))
            reply(std::move(answer));
    };
}

struct SignInValues {
    std::string username;
    std::string password;
};

// Keyring work runs on a worker, one at a time (each is a read-change-write of the whole map).
std::optional<SignInValues> loadSignIn(TrevixKit::SecretStore& store, std::mutex& lock, const std::string& key)
{
    std::lock_guard guard(lock);
    try {
        const auto values = store.loadUnlocking();   // git asked for it: a user's action
        const auto found = values.find(key);
        if (found == values.end())
            return std::nullopt;
        // An entry that lacks either field counts as not remembered, so the user is asked instead
        // of git getting half a sign-in.
        const auto user = found->second.find("username");
        const auto password = found->second.find("password");
        if (user == found->second.end() || password == found->second.end())
            return std::nullopt;
        return SignInValues {user->second, password->second};
    } catch (const std::exception&) {
        return std::nullopt;   // an unreachable keyring remembers nothing
    }
}

// With values the entry under `key` is written or replaced, without them it is removed. The store
// saves only the whole map, so the lock has to cover load and save together; two overlapping
// changes would otherwise lose one of them.
void changeSignIn(TrevixKit::SecretStore& store, std::mutex& lock, const std::string& key,
                  const std::optional<SignInValues>& values)
{
    std::lock_guard guard(lock);
    try {
        auto all = store.loadUnlocking();
        if (values)
            all[key] = {{"username", values->username}, {"password", values->password}};
        else if (all.erase(key) == 0)
            return;
        store.save(all);
    } catch (const std::exception&) {
        // Nothing is remembered then; git asks again next time.
    }
}

// Takes everything by value, since the coroutine is suspended during the keyring read and outlives
// the caller's references. The object is held weakly meanwhile, so a slow keyring does not keep it
// alive.
Task<void> answerGet(std::weak_ptr<Credentials> weak, std::shared_ptr<TrevixKit::SecretStore> store,
                     std::shared_ptr<std::mutex> lock, std::string key, std::optional<std::string> username,
                     Question question, Credentials::Reply reply)
{
    std::optional<SignInValues> kept;
    if (store) {
        kept = co_await onWorker([store, lock, key] { return loadSignIn(*store, *lock, key); });
        // The key names no user, so the entry may belong to another one: if git asks for "ann" and
        // "bob" is remembered, the entry is passed over and the question goes on to the prompt.
        if (kept && username && !username->empty() && *username != kept->username)
            kept.reset();
    }
    // The object may have been destroyed during the wait; the question still needs an answer, or
    // git would go on waiting for it.
    auto self = weak.lock();
    if (!self) {
        reply(Answer::cancel());
        co_return;
    }
    if (kept) {
        reply(Answer {"username=" + kept->username + "\npassword=" + kept->password + "\n", false});
        co_return;
    }
    // Nothing remembered: ask the user when the operation allows it.
    self->askForSignIn(question, std::move(reply));
}

// Replies only after the keyring work has ended, so git does not move on while the change is
// pending. A failed save is swallowed in `changeSignIn` and gets the same empty reply.
Task<void> changeAndReply(std::shared_ptr<TrevixKit::SecretStore> store, std::shared_ptr<std::mutex> lock, std::string key,
                          std::optional<SignInValues> values, Credentials::Reply reply)
{
    if (store)
        co_await onWorker([store, lock, key, values] { changeSignIn(*store, *lock, key, values); });
    reply(Answer {"", false});
}

// Counts one question as open from its arrival until its reply is called or dropped.
struct OpenQuestion {
    explicit OpenQuestion(std::shared_ptr<std::atomic<int>> count) : count(std::move(count)) { ++*this->count; }
    OpenQuestion(const OpenQuestion&) = delete;
    OpenQuestion& operator=(const OpenQuestion&) = delete;
    // Runs when the last holder lets go. `once` moves the reply out before calling it, so the
    // count falls right after the answer, even while copies of the wrapper remain.
    ~OpenQuestion() { --*count; }
    std::shared_ptr<std::atomic<int>> count;
};

bool holdsLineBreak(std::string_view value)
{
    // The length is given explicitly because the set itself contains a NUL; built from the bare
    // literal, the view would end before it and NUL would go unnoticed.
    return value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

} // namespace

std::shared_ptr<Credentials> Credentials::create(Executor& executor, boost::asio::io_context* io,
                                                 std::shared_ptr<TrevixKit::SecretStore> signIns,
                                                 std::filesystem::path askPassProgram)
{
    std::shared_ptr<Credentials> credentials(new Credentials(executor, std::move(signIns), std::move(askPassProgram)));
    if (io) {
        // The handler is kept by the server, which this object owns; a strong pointer here would
        // form a cycle and the destructor would never run.
        std::weak_ptr<Credentials> weak = credentials;
        const ExecutorRef ref = executor.ref();
        auto handler = [weak, ref, open = credentials->m_openQuestions](Question question, AskPassServer::Reply reply) {
            // Counted here, before the post, so that a question still waiting in the executor's
            // queue is already seen as open.
            auto counted = std::make_shared<OpenQuestion>(open);
            auto answered = once([counted, reply = std::move(reply)](Answer answer) { reply(std::move(answer)); });
            const bool posted = ref.post([weak, question = std::move(question), answered]() mutable {
                if (auto self = weak.lock())
                    self->handle(std::move(question), answered);
                else
                    answered(Answer::cancel());
            });
            // A refused post means the task will not run, so the question is answered here. Both
            // paths share one `once` wrapper.
            if (!posted)
                answered(Answer::cancel());
        };
        try {
            credentials->m_server = AskPassServer::create(*io, std::move(handler));
        } catch (const std::exception&) {
            credentials->m_server.reset();   // git then gets no answers and its run fails
        }
    }
    return credentials;
}

Credentials::Credentials(Executor& executor, std::shared_ptr<TrevixKit::SecretStore> signIns,
                         std::filesystem::path askPassProgram)
    : m_executor(executor), m_signIns(std::move(signIns)), m_askPassProgram(std::move(askPassProgram))
{
}

// The cancelled answers go out before the server is stopped, because they travel through the
// server's own replies.
Credentials::~Credentials()
{
    *m_alive = false;
    // Questions still shown or waiting end with the cancelled answer.
    if (prompt.get() && prompt.get()->reply)
        (*prompt.get()->reply)(Answer::cancel());
    for (const auto& waitingPrompt : waiting.get()) {
        if (waitingPrompt.reply)
            (*waitingPrompt.reply)(Answer::cancel());
    }
    if (m_server)
        m_server->stop();
}

TrevixKit::GitTool Credentials::gitTool(const std::filesystem::path& executable) const
{
    auto tool = AskPass::gitTool(executable, m_askPassProgram, m_server ? m_server->environment() : std::map<std::string, std::string> {});
    // A question waiting for its answer (the user typing a token) is not a silent server.
    tool.isAsking = [open = m_openQuestions] { return open->load() > 0; };
    return tool;
}

// Resets what belongs to a single operation. `rejectedHosts` is left alone: a host stays refused
// across operations until git reports a working sign-in with "store". Shown and waiting prompts
// are not touched either.
void Credentials::begin(bool isInteractive)
{
    interactive.set(isInteractive);
    tokenRejected.set(false);
    cancelled.set(false);
    mismatch.set(std::nullopt);
    passphrases.set({});
    m_passwordForNextPrompt.reset();
}

// Strips one line ending and then refuses what still holds a break: "abc\n" gives "abc", while
// "abc\n\n" gives none. The helper's answers are lines of key=value, so a break inside a value
// would start another line.
std::optional<std::string> Credentials::typedValue(std::string value)
{
    if (value.ends_with("\r\n"))
        value.resize(value.size() - 2);
    else if (value.ends_with('\n'))
        value.pop_back();
    if (holdsLineBreak(value))
        return std::nullopt;
    return value;
}

std::string Credentials::signInKey(const Question& question)
{
    return question.value("protocol").value_or("https") + "://" + question.value("host").value_or("");
}

void Credentials::handle(Question question, Reply reply)
{
    // Callers other than the server's handler may pass a bare reply, so the single-answer rule is
    // set up here as well.
    reply = once(std::move(reply));
    if (question.kind == Question::Kind::credential)
        handleCredential(question, std::move(reply));
    else
        handlePrompt(question, std::move(reply));
}

void Credentials::handleCredential(const Question& question, Reply reply)
{
    const std::string host = question.value("host").value_or("");
    const std::string operation = question.operation.value_or("");
    if (operation == "get") {
        // A remembered sign-in answers without a sheet, background fetches included; a host
        // whose token git just refused is asked again.
        if (m_signIns && !rejectedHosts->contains(host)) {
            spawn(m_executor, answerGet(weak_from_this(), m_signIns, m_keyringLock, signInKey(question),
                                        question.value("username"), question, std::move(reply)));
            return;
        }
        askForSignIn(question, std::move(reply));
        return;
    }
    if (operation == "store") {
        // git sends "store" after a sign-in has worked, so the host no longer counts as refused
        // and the keyring may answer for it again.
        rejectedHosts.modify([&](auto& hosts) { hosts.erase(host); });
        const auto user = question.value("username");
        const auto password = question.value("password");
        // Only a plain user name and password is remembered (a one-time credential is never
        // stored by git); values that would break git's line protocol are not kept.
        if (m_signIns && user && password && !holdsLineBreak(*user) && !holdsLineBreak(*password)) {
            spawn(m_executor, changeAndReply(m_signIns, m_keyringLock, signInKey(question),
                                             SignInValues {*user, *password}, std::move(reply)));
            return;
        }
        reply(Answer {"", false});
        return;
    }
    if (operation == "erase") {
        // Marked before the keyring entry is erased on a worker, so a "get" that arrives in
        // between already skips the keyring. The mark also makes the next sign-in prompt show the
        // error text.
        rejectedHosts.modify([&](auto& hosts) { hosts.insert(host); });
        tokenRejected.set(true);
        if (m_signIns) {
            spawn(m_executor, changeAndReply(m_signIns, m_keyringLock, signInKey(question), std::nullopt, std::move(reply)));
            return;
        }
        reply(Answer {"", false});
        return;
    }
    // An operation not known here gets an empty, uncancelled reply, which tells git that this
    // helper has nothing to add.
    reply(Answer {"", false});
}


void Credentials::askForSignIn(const Question& question, Reply reply)
{
    const std::string host = question.value("host").value_or("");
    if (!interactive.get()) {
        // In git's credential protocol "quit=1" ends the search at once; an empty reply would let
        // git go on to other helpers or its own prompt.
        reply(Answer {"quit=1\n", false});
        return;
    }
    Prompt::SignIn signIn;
    signIn.host = host;
    signIn.username = question.value("username").value_or("");
    if (rejectedHosts->contains(host)) {
        signIn.error = tr("%1 didn’t accept this token. Check it and try again.",
                          {shownName(TrevixKit::GitRepository::host("https://" + host))});
    }
    signIn.fromHelper = true;
    const auto values = question.values();
    // git lists "authtype" among its capabilities when it understands ready-made credentials.
    // `signIn` needs that form to hand over a sign-in that git won't store.
    if (const auto capabilities = values.find("capability[]"); capabilities != values.end())
        signIn.canForget = std::ranges::find(capabilities->second, "authtype") != capabilities->second.end();
    ask(std::move(signIn), std::move(reply));
}

void Credentials::handlePrompt(const Question& question, Reply reply)
{
    const auto parsed = TrevixKit::GitPrompt::parse(question.prompt.value_or(""));
    const bool mayAsk = interactive.get();
    if (const auto* newHost = std::get_if<TrevixKit::GitPrompt::NewHost>(&parsed.value)) {
        // Only an unknown key depends on whether the user may be asked. A mismatch is refused in
        // either case and published, so the reason for the failed connection can be shown.
        switch (TrevixKit::KnownHosts::verdict(newHost->host, newHost->fingerprint)) {
        case TrevixKit::KnownHosts::Verdict::trusted:
            reply(Answer {"yes", false});
            return;
        case TrevixKit::KnownHosts::Verdict::mismatch:
            mismatch.set(Mismatch {newHost->host, newHost->fingerprint});
            reply(Answer {"no", false});
            return;
        case TrevixKit::KnownHosts::Verdict::unknown:
            if (mayAsk)
                ask(Prompt::HostKey {newHost->host, newHost->keyType, newHost->fingerprint}, std::move(reply));
            else
                reply(Answer {"no", false});
            return;
        }
    }
    if (const auto* passphrase = std::get_if<TrevixKit::GitPrompt::Passphrase>(&parsed.value)) {
        if (!mayAsk) {
            reply(Answer::cancel());
            return;
        }
        const auto found = passphrases->find(passphrase->key);
        // The first question about a key finds 0 and shows a plain prompt; the second finds 1 and
        // is marked as a retry, since ssh repeats the question when a passphrase did not fit.
        // `begin` restarts the count.
        const int count = found == passphrases->end() ? 0 : found->second;
        passphrases.modify([&](auto& counts) { counts[passphrase->key] = count + 1; });
        ask(Prompt::Passphrase {passphrase->key, count > 0}, std::move(reply));
        return;
    }
    if (const auto* username = std::get_if<TrevixKit::GitPrompt::Username>(&parsed.value)) {
        if (!mayAsk) {
            reply(Answer::cancel());
            return;
        }
        // `fromHelper` is false here: git asks for the name and the password in two separate
        // questions, and `signIn` answers only the name now.
        ask(Prompt::SignIn {TrevixKit::GitRepository::networkHost(username->address), "", std::nullopt, false, false},
            std::move(reply));
        return;
    }
    if (const auto* password = std::get_if<TrevixKit::GitPrompt::Password>(&parsed.value)) {
        // The password typed with a user name answers git's next password question about the
        // same host only.
        if (m_passwordForNextPrompt) {
            // Taken out before the hosts are compared, so the password is used up by the next
            // password question even if that one concerns another host.
            auto kept = std::exchange(m_passwordForNextPrompt, std::nullopt);
            if (kept->host == TrevixKit::GitRepository::networkHost(password->address)) {
                reply(Answer {kept->password, false});
                return;
            }
        }
        if (!mayAsk) {
            reply(Answer::cancel());
            return;
        }
        ask(Prompt::Password {question.prompt.value_or("")}, std::move(reply));
        return;
    }
    if (!mayAsk) {
        reply(Answer::cancel());
        return;
    }
    // Text the parser doesn't recognise is shown as it came, with the same kind of prompt as a
    // password.
    ask(Prompt::Password {question.prompt.value_or("")}, std::move(reply));
}

// Only one prompt is shown at a time; others wait in order of arrival until `deliver` promotes
// them.
void Credentials::ask(Prompt::Kind kind, Reply reply)
{
    Prompt next {UUID::random(), std::move(kind), std::make_shared<Reply>(std::move(reply))};
    if (!prompt.get())
        prompt.set(std::move(next));
    else
        waiting.modify([&](auto& list) { list.push_back(std::move(next)); });
}

bool Credentials::answer(std::string text, bool isCancelled)
{
    if (!prompt.get())
        return false;
    const auto value = typedValue(std::move(text));
    // The prompt stays up when the value is refused, so the user can correct it.
    if (!value)
        return false;
    return deliver(*value, isCancelled);
}

bool Credentials::deliver(std::string text, bool isCancelled)
{
    if (!prompt.get())
        return false;
    // A copy, because the prompt is replaced before its reply is called. In that order, whatever
    // the reply sets off finds the next prompt in place and cannot answer this one again.
    auto current = *prompt.get();
    if (waiting->empty()) {
        prompt.set(std::nullopt);
    } else {
        auto next = waiting->front();
        waiting.modify([](auto& list) { list.erase(list.begin()); });
        prompt.set(std::move(next));
    }
    if (current.reply)
        (*current.reply)(Answer {std::move(text), isCancelled});
    return true;
}

bool Credentials::signIn(std::string user, std::string password, bool remember)
{
    if (!prompt.get())
        return false;
    // Points into the shown prompt, so its fields must be read before `deliver` replaces that
    // prompt.
    const auto* signIn = std::get_if<Prompt::SignIn>(&prompt.get()->kind);
    if (!signIn)
        return false;
    const auto name = typedValue(std::move(user));
    const auto secret = typedValue(std::move(password));
    if (!name || !secret)
        return false;
    if (!signIn->fromHelper) {
        // Kept under the prompt's host, which `handlePrompt` compares with the host in git's
        // following password question.
        m_passwordForNextPrompt = KeptPassword {signIn->host, *secret};
        return deliver(*name, false);
    }
    // The plain pair comes back from git as a "store" once it has worked, and that is what puts it
    // in the keyring. A git without the "authtype" capability gets this form whatever `remember`
    // says.
    if (remember || !signIn->canForget)
        return deliver("username=" + *name + "\npassword=" + *secret + "\n", false);
    // HTTP Basic form: "ann" and "t1" become "ann:t1", encoded as "YW5uOnQx". "ephemeral=true"
    // tells git not to have it saved.
    const std::string pair = *name + ":" + *secret;
    const std::string encoded = base64Encoded(std::string_view(pair));
    return deliver("capability[]=authtype\nauthtype=Basic\ncredential=" + encoded + "\nephemeral=true\n", false);
}

void Credentials::dropQuestions()
{
    auto shown = prompt.get();
    auto queued = waiting.get();
    if (!shown && queued.empty())
        return;
    // Both lists are emptied before any reply runs, so a reply sees no stale prompts. Going
    // through `deliver` would briefly show each waiting prompt in turn.
    waiting.set({});
    prompt.set(std::nullopt);
    if (shown && shown->reply)
        (*shown->reply)(Answer::cancel());
    for (const auto& left : queued) {
        if (left.reply)
            (*left.reply)(Answer::cancel());
    }
}

// Ends only the shown prompt; the next waiting one then takes its place. The flag is set even when
// no prompt is shown.
void Credentials::cancel()
{
    cancelled.set(true);
    if (!prompt.get())
        return;
    const auto* signIn = std::get_if<Prompt::SignIn>(&prompt.get()->kind);
    // A credential helper says no with a "quit=1" line, so this counts as a normal answer; the
    // text prompts use the cancel flag.
    if (signIn && signIn->fromHelper)
        deliver("quit=1\n", false);
    else
        deliver("", true);
}

} // namespace KelvorTrevix
