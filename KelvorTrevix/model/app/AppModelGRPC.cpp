// gRPC on a connection tab: its definition from .proto files or server reflection, the
// client certificate chosen on this computer, starting a call and sending on a client stream.
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/shared/OutsideText.h>

#include <TrevixKit/ai/AISummary.h>
#include <TrevixKit/connections/ConnectionBuilder.h>
#include <TrevixKit/model/ConnectionSettings.h>
#include <grpc/GRPCReflection.h>
#include <platform/Base64.h>
#include <platform/Translate.h>
#include <platform/UserDefaults.h>
#include <proto/ProtoCodec.h>
#include <proto/ProtocCompiler.h>

#include <algorithm>
#include <charconv>
#include <unistd.h>

namespace fs = std::filesystem;
using KelvorPlatform::CancellationError;
using KelvorPlatform::CancelToken;
using KelvorPlatform::tr;
using TrevixKit::Connection;
using TrevixKit::ConsoleLine;
using TrevixKit::GRPCCallKind;

namespace KelvorTrevix {

namespace {

// Finds the schema for a gRPC tab, keeps it under a key built from where it came from, and uses it
// to turn JSON text into message bytes and back. A call starts in startGRPCCall, which claims the
// tab; runGRPCStart then loads the definition, runs the before-invoke script and asks for late
// secrets, and prepareGRPCCall resolves variables and connects the session. On an open client
// stream, sendGRPCMessage adds further messages. Loads run on a worker, so after an await the
// shared alive flag is checked before the model is touched again. Failed loads and encodings end
// up as text on the tab.
constexpr auto protocTimeout = std::chrono::seconds(30);
constexpr double reflectionDeadline = 15;

// The shortest decimal text that reads back as the same number.
std::string shortestText(double value)
{
    // The shortest form of a double takes at most 24 characters, so the buffer can't overflow and
    // the error code needs no check. No terminator is written, so the string is built from the two
    // ends.
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

// Seconds since 1970 of a file's last change; 0 when it cannot be read.
double modificationSeconds(const fs::directory_entry& entry)
{
    // The error_code form doesn't throw, so a file deleted during the folder walk yields the entry
    // "path:0" instead of breaking the key.
    std::error_code error;
    const auto time = entry.last_write_time(error);
    if (error)
        return 0;
    // The epoch of file_clock is left to the library; only after conversion to system time do the
    // seconds count from 1970.
    const auto system = std::chrono::file_clock::to_sys(time);
    return std::chrono::duration<double>(system.time_since_epoch()).count();
}

GRPCCallKind callKindOf(const TrevixProto::ProtoMethod& method)
{
    if (method.clientStreaming)
        return method.serverStreaming ? GRPCCallKind::bidirectional : GRPCCallKind::clientStreaming;
    return method.serverStreaming ? GRPCCallKind::serverStreaming : GRPCCallKind::unary;
}

// The JSON kept with encoded bytes: the bytes read back as the type, else the text as written.
std::string keptJSON(const TrevixProto::ProtoCodec& codec, const KelvorPlatform::Bytes& bytes, const std::string& type,
                     const std::string& text)
{
    try {
        // The text was already encoded by the time this runs, so a failure to read it back must
        // not stop the message; it only changes what is shown.
        return codec.decode(bytes, type).compactText();
    } catch (const std::exception&) {
        return text;
    }
}

// Reading, storing and moving a choice all build the key here, so they meet at the same entry.
std::string identityKey(const std::string& id) { return "grpcClientIdentity." + id; }

} // namespace

// Client certificate --------------------------------------------------------------------------

std::optional<std::string> AppModel::grpcClientIdentity(ConnectionTab& tab)
{
    // The item's own entry wins. A tab without an item has only its upper-cased tab id to go by,
    // and then both keys are the same.
    const std::string tabKey = identityKey(Tab::upperID(tab.id()));
    const auto& itemID = tab.itemID().get();
    const std::string key = itemID ? identityKey(*itemID) : tabKey;
    if (auto stored = defaults().stringValue(key))
        return stored;
    if (!itemID)
        return std::nullopt;
    // A choice made before the connection had an item follows it to the item.
    auto chosen = defaults().stringValue(tabKey);
    if (!chosen)
        return std::nullopt;
    try {
        // Written before the old entry is removed: if the write throws, the choice still stands
        // under the tab's key.
        defaults().setString(key, *chosen);
        defaults().remove(tabKey);
    } catch (const std::exception&) {
        // Unwritable defaults: the choice is still answered, and moved at a later read.
    }
    return chosen;
}

// Stores the choice under the item's id, or the tab's id when there is no item; an empty reference
// removes the entry.
void AppModel::setGRPCClientIdentity(std::optional<std::string> reference, ConnectionTab& tab)
{
    const auto& itemID = tab.itemID().get();
    const std::string key = identityKey(itemID ? *itemID : Tab::upperID(tab.id()));
    try {
        if (reference)
            defaults().setString(key, *reference);
        else
            defaults().remove(key);
    } catch (const std::exception&) {
    }
    // The reference is moved from only here, after the branch above has read it.
    tab.clientIdentity.set(std::move(reference));
}

// Definitions ---------------------------------------------------------------------------------

fs::path AppModel::protocExecutableURL()
{
    // Looks beside the running program, then in libexec one level up. For /opt/k/bin/app that is
    // /opt/k/bin/protoc, then /opt/k/libexec/kelvortrevix/protoc. With neither executable, the
    // bare name is returned.
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        for (const fs::path& candidate : {self.parent_path() / "protoc", self.parent_path().parent_path() / "libexec" / "kelvortrevix" / "protoc"}) {
            if (::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
    }
    return "protoc";
}

fs::path AppModel::protoFolder() const { return fs::path(space->path) / "proto"; }

// Text that names the source of a schema; loadGRPCDefinition reuses a loaded definition while this
// stays equal. With "a.proto" listed and /s/proto/a.proto changed at 1700000000.5, it is
// "a.proto|/s/proto/a.proto:1700000000.5".
std::optional<std::string> AppModel::grpcDefinitionKey(ConnectionTab& tab)
{
    const Connection& connection = tab.connection().get();
    if (!connection.protoFiles.empty()) {
        std::vector<std::string> entries;
        std::error_code error;
        const fs::path folder = protoFolder();
        // Walks the whole folder, not just the listed files, so a change in an imported file
        // alters the key too. A missing folder ends the loop at once and leaves only the listed
        // names.
        for (fs::recursive_directory_iterator walk(folder, error), end; !error && walk != end; walk.increment(error)) {
            if (walk->path().extension() == ".proto")
                entries.push_back(walk->path().string() + ":" + shortestText(modificationSeconds(*walk)));
        }
        // Directory order is unspecified; unsorted, the same files could give different keys and
        // cause needless reloads.
        std::ranges::sort(entries);
        std::string key;
        bool first = true;
        // as_const gives both pointers the same type, which the braced list needs.
        for (const std::vector<std::string>* list : {&connection.protoFiles, &std::as_const(entries)}) {
            for (const auto& part : *list) {
                if (!first)
                    key += '|';
                key += part;
                first = false;
            }
        }
        return key;
    }
    TrevixKit::VariableContext variables = variableContext(tab.collectionID().get());
    TrevixKit::ResolvedConnection resolved;
    try {
        resolved = TrevixKit::ConnectionBuilder::resolve(connection, effectiveAuth(tab).auth, variables);
    } catch (const std::exception&) {
        // Without a key nothing counts as a match, so loadGRPCDefinition loads again and reports
        // the failure itself.
        return std::nullopt;
    }
    const auto identity = grpcClientIdentity(tab);
    // Base64 has no '|', so the reference can't be mistaken for a separator, whatever it contains.
    const std::string certificate = identity ? KelvorPlatform::base64Encoded(std::string_view(*identity)) : std::string();
    return "reflection|" + resolved.url + "|" + variables.resolve(connection.grpcSettings().serverName) + "|" + certificate;
}

// Answers true when the tab holds a definition for its present source. The tab is taken by value
// so that it outlives the suspensions; force skips the comparison of keys.
KelvorPlatform::Task<bool> AppModel::loadGRPCDefinition(std::shared_ptr<ConnectionTab> tab, bool force)
{
    if (tab->connection()->kind() != Connection::Kind::grpc)
        co_return false;
    if (!force && tab->definition.get()) {
        if (const auto key = grpcDefinitionKey(*tab); key && *key == tab->definition->value().key)
            co_return true;
    }
    // A second load doesn't wait for the running one: it answers false and leaves the tab as it
    // is.
    if (tab->isLoadingDefinition.get())
        co_return false;
    tab->isLoadingDefinition.set(true);
    tab->definitionProblem.set(std::nullopt);
    // A copy of the shared flag, since after an await the model, and m_alive with it, may be gone.
    const auto alive = m_alive;
    // A copy, as the tab can be edited while the worker runs.
    const Connection connection = tab->connection().get();

    std::optional<std::string> failure;
    try {
        GRPCDefinition loaded;
        if (!connection.protoFiles.empty()) {
            const TrevixProto::ProtocCompiler compiler(protocExecutableURL());
            auto schema = co_await KelvorPlatform::onWorker(
                [compiler, files = connection.protoFiles, root = protoFolder()](const CancelToken& cancel) {
                    return compiler.compile(files, root, protocTimeout, cancel);
                });
            loaded.schema = std::make_shared<const TrevixProto::ProtoSchema>(std::move(schema));
            const auto count = connection.protoFiles.size();
            loaded.source = count == 1 ? tr("1 .proto file") : tr("%1 .proto files", {std::to_string(count)});
        } else {
            // Variables, auth and certificate are read before the await, so the worker gets plain
            // values and touches neither model nor tab.
            TrevixKit::VariableContext variables = variableContext(tab->collectionID().get());
            auto resolved = TrevixKit::ConnectionBuilder::resolve(connection, effectiveAuth(*tab).auth, variables);
            std::string serverName = variables.resolve(connection.grpcSettings().serverName);
            auto identity = grpcClientIdentity(*tab);
            auto answer = co_await KelvorPlatform::onWorker(
                [resolved = std::move(resolved), serverName = std::move(serverName),
                 identity = std::move(identity)](const CancelToken& cancel) {
                    return TrevixGRPC::GRPCReflection::load(resolved.url, resolved.headers, resolved.settings.verifyTLS,
                                                            serverName, identity, reflectionDeadline, cancel);
                });
            loaded.schema = std::make_shared<const TrevixProto::ProtoSchema>(std::move(answer.schema));
            loaded.source = tr("reflection %1", {answer.version});
        }
        if (!*alive)
            co_return false;
        loaded.loadedAt = std::chrono::system_clock::now();
        loaded.key = grpcDefinitionKey(*tab).value_or("");
        // Taken out before loaded is moved into the tab, because the log line still needs both.
        const auto services = loaded.schema->services.size();
        const std::string source = loaded.source;
        tab->definition.set(std::move(loaded));
        // A whole sentence for each form of the count, so each language says it its own way.
        const std::string name = shownName(tab->name().get());
        log(ConsoleLine::Level::network, services == 1 ? tr("gRPC “%1”: 1 service from %2", {name, shownName(source)})
                                                       : tr("gRPC “%1”: %2 services from %3", {name, std::to_string(services), shownName(source)}));
        tab->isLoadingDefinition.set(false);
        co_return true;
    } catch (const CancellationError&) {
        // Cancelling is no failure: no problem is shown or logged, and an earlier definition
        // stays.
        failure.reset();
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (!*alive)
        co_return false;
    if (failure) {
        const std::string key = grpcDefinitionKey(*tab).value_or("");
        // An earlier definition goes only if it came from another source. After a change of
        // address its schema would mislead; after a failed forced reload of the same source it
        // remains usable beside the problem.
        if (tab->definition.get() && tab->definition->value().key != key)
            tab->definition.set(std::nullopt);
        tab->definitionProblem.set(*failure);
        log(ConsoleLine::Level::error, tr("gRPC “%1”: %2", {shownName(tab->name().get()), isolated(*failure)}));
    }
    tab->isLoadingDefinition.set(false);
    co_return false;
}

// Calls ---------------------------------------------------------------------------------------

TrevixKit::GRPCScriptCall AppModel::grpcScriptCall(const ConnectionTab& tab) const
{
    // The script sees the address and headers as typed, with variables unresolved.
    const Connection& connection = tab.connection().get();
    TrevixKit::GRPCScriptCall call;
    call.url = connection.url.raw;
    if (const auto method = connection.grpcMethod())
        call.methodPath = method->first + "/" + method->second;
    call.metadata = connection.headers;
    if (const auto auth = effectiveAuth(tab).auth) {
        // For an auth type outside this list, authType keeps its default.
        static const std::set<std::string> shown {"noauth", "basic", "bearer", "apikey"};
        if (shown.contains(auth->type))
            call.authType = auth->type;
    }
    return call;
}

void AppModel::startGRPCCall(const std::shared_ptr<ConnectionTab>& tab)
{
    if (tab->connection()->kind() != Connection::Kind::grpc || tab->session()->isActive() || tab->isLoadingDefinition.get()
        || tab->isStartingCall.get())
        return;
    // Set before the coroutine is spawned, so a second start is turned away even if the first
    // hasn't begun to run.
    tab->isStartingCall.set(true);
    KelvorPlatform::spawn(executor(), runGRPCStart(m_alive, tab));
}

// Takes the flag as a parameter because the model may be gone before the first step runs. Each
// return that finds the model alive clears isStartingCall; a new one must too, or the tab could
// not start another call.
KelvorPlatform::Task<void> AppModel::runGRPCStart(std::shared_ptr<bool> alive, std::shared_ptr<ConnectionTab> tab)
{
    if (!*alive)
        co_return;
    bool loaded = false;
    try {
        loaded = co_await loadGRPCDefinition(tab, false);
    } catch (const CancellationError&) {
    }
    if (!*alive)
        co_return;
    if (!loaded) {
        tab->section.set(ConnectionSection::definition);
        tab->isStartingCall.set(false);
        co_return;
    }
    // Can be checked only now, as the method is looked up once the schema is there.
    const auto method = tab->selectedMethod();
    if (!method) {
        const auto named = tab->connection()->grpcMethod();
        tab->messageProblem.set(named ? tr("The server has no method %1/%2. Choose another.", {shownName(named->first), shownName(named->second)})
                                      : tr("Choose a method."));
        tab->section.set(ConnectionSection::message);
        tab->isStartingCall.set(false);
        co_return;
    }
    const GRPCCallKind kind = callKindOf(*method);
    // The previous call's scripts are stopped before the fresh run replaces theirs.
    tab->cancelScripts();
    tab->scripts.set(GRPCScriptRun());
    tab->showsTests.set(false);
    if (tab->hasScript(TrevixKit::Event::Listen::beforeInvoke())) {
        TrevixKit::GRPCScriptCall call = grpcScriptCall(*tab);
        // Only unary and server-streaming calls carry their message from the start; a client
        // stream's messages come later through sendGRPCMessage.
        if (!TrevixKit::sendsStream(kind))
            call.messages.push_back({tab->connection()->message.text, std::chrono::system_clock::now()});
        try {
            co_await runGRPCScript(TrevixKit::Event::Listen::beforeInvoke(), std::move(call), tab->scripts->id, std::nullopt, tab);
        } catch (const CancellationError&) {
        }
        if (!*alive)
            co_return;
        // A session may have become active while the script ran; connecting again would disturb
        // it.
        if (tab->session()->isActive()) {
            tab->isStartingCall.set(false);
            co_return;
        }
    }
    // Secret values the keyring hasn't given are asked for once more: it may have been
    // unlocked since.
    if (!secretsLoaded.get()) {
        co_await readSecretsLate(UnlockAsk::yes);
        if (!*alive)
            co_return;
    }
    prepareGRPCCall(*tab, kind);
    tab->isStartingCall.set(false);
}

void AppModel::prepareGRPCCall(ConnectionTab& tab, GRPCCallKind kind)
{
    const Connection connection = tab.connection().get();
    // Looked up again, since awaits lie between the check in runGRPCStart and this point.
    const auto method = tab.selectedMethod();
    const auto& definition = tab.definition.get();
    if (!method || !definition || !definition->schema)
        return;
    TrevixKit::VariableContext variables = variableContext(tab.collectionID().get());
    // Without the run's locals, names held only there would not resolve.
    variables.local = tab.scripts->local;
    // A secret the keyring couldn't give would go out empty: the call is not made.
    std::vector<std::string> used = TrevixKit::AISummary::usedVariables(connection, effectiveAuth(tab).auth, variables);
    // A client stream resolves its message at sending time, so secrets used there don't hold up
    // the connection.
    if (!TrevixKit::sendsStream(kind))
        for (auto& name : TrevixKit::AISummary::usedVariables(connection.message, variables))
            used.push_back(std::move(name));
    if (const auto name = unreadSecret(std::move(used), variables)) {
        tab.messageProblem.set(unreadSecretRefusal(*name, LiveStep::connect, true));
        tab.section.set(ConnectionSection::message);
        return;
    }
    try {
        auto resolved = TrevixKit::ConnectionBuilder::resolve(connection, effectiveAuth(tab).auth, variables);
        std::optional<TrevixKit::GRPCMessage> request;
        std::vector<TrevixKit::ScriptMessage> sent;
        if (!TrevixKit::sendsStream(kind)) {
            const TrevixProto::ProtoCodec codec(*definition->schema);
            // Variables go in before encoding, since the text need only fit the schema once
            // resolved. Text that doesn't fit throws, and no connection is made.
            const std::string text = variables.resolve(connection.message.text);
            auto bytes = codec.encode(text, method->input);
            std::string json = keptJSON(codec, bytes, method->input, text);
            // Copies the JSON, which the next line moves into the request.
            sent.push_back({json, std::chrono::system_clock::now()});
            request = TrevixKit::GRPCMessage {std::move(bytes), std::move(json)};
        }
        // For a client stream this sets an empty list, to which sendGRPCMessage appends.
        tab.scripts.modify([&](GRPCScriptRun& run) { run.sent = std::move(sent); });
        const TrevixKit::GRPCSettings settings = connection.grpcSettings();
        TrevixKit::GRPCCall call;
        call.path = method->path();
        call.kind = kind;
        call.request = std::move(request);
        // The reader runs on the transport's thread: it holds only the schema and the type name.
        call.responses = TrevixKit::GRPCResponseReader(
            [schema = definition->schema, output = method->output](const KelvorPlatform::Bytes& bytes) {
                // The captured shared pointer keeps this schema alive even if a reload replaces
                // the tab's definition during the call.
                return TrevixProto::ProtoCodec(*schema).decode(bytes, output).compactText();
            });
        call.deadline = settings.deadline;
        // Mebibytes to bytes: 4 becomes 4194304. The cap of 4096 gives 4294967296 and keeps huge
        // settings from overflowing the conversion.
        call.maxMessageBytes = static_cast<long long>(std::min(settings.maxMessageSize, 4096.0) * 1048576.0);
        call.serverName = variables.resolve(settings.serverName);
        call.identity = grpcClientIdentity(tab);
        resolved.grpc = std::move(call);
        tab.messageProblem.set(std::nullopt);
        tab.connectedWith.set(connection);
        tab.responsePart.set(GRPCResponsePart::message);
        // Comes last, so a throw in the steps above leaves the session unconnected.
        tab.session()->connect(std::move(resolved));
    } catch (const std::exception& error) {
        tab.messageProblem.set(std::string(error.what()));
        tab.section.set(ConnectionSection::message);
    }
}

void AppModel::sendGRPCMessage(const std::shared_ptr<ConnectionTab>& tab)
{
    const auto kind = tab->callKind();
    const auto method = tab->selectedMethod();
    const auto& definition = tab->definition.get();
    if (!tab->session()->isOpen() || !kind || !TrevixKit::sendsStream(*kind) || !definition || !definition->schema || !method)
        return;
    TrevixKit::VariableContext variables = variableContext(tab->collectionID().get());
    variables.local = tab->scripts->local;
    const TrevixProto::ProtoCodec codec(*definition->schema);
    // Resolved at each send, so a changed variable shows in the next message.
    const std::string text = variables.resolve(tab->connection()->message.text);
    KelvorPlatform::Bytes bytes;
    try {
        bytes = codec.encode(text, method->input);
    } catch (const std::exception& error) {
        // The stream stays open; the text can be corrected and sent again.
        tab->messageProblem.set(std::string(error.what()));
        return;
    }
    // Made before the bytes are moved into the payload.
    std::string json = keptJSON(codec, bytes, method->input, text);
    tab->messageProblem.set(std::nullopt);
    // The payload gets a copy of the JSON; the original joins the run's list only if the session
    // took the message.
    if (tab->session()->send(TrevixKit::ConnectionPayload::grpc({std::move(bytes), json})))
        tab->scripts.modify([&](GRPCScriptRun& run) { run.sent.push_back({std::move(json), std::chrono::system_clock::now()}); });
}

} // namespace KelvorTrevix
