/*
 * Turns gRPC connection settings, schemas, call results and script runs into the strings, item
 * lists and layout choices that views draw. The functions read their arguments and change none of
 * them. The method picker rests on one tag form, "service/method": selectionText and methodItems
 * build it and methodFromTag splits it again, so the three must change together. Service lists
 * pass through visibleServices, which hides reflection services, whereas methodCountText counts
 * straight from the compiled files.
 */
#include <KelvorTrevix/model/connection/ConnectionTabWiring.h>
#include <KelvorTrevix/model/grpc/GRPCViewTexts.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <KelvorTrevix/model/shared/SharedViewTexts.h>
#include <TrevixKit/model/ConnectionSettings.h>
#include <platform/Error.h>
#include <platform/Translate.h>
#include <proto/ProtoJSON.h>

#include <algorithm>

namespace KelvorTrevix::GRPCViewTexts {

using KelvorPlatform::tr;
using State = TrevixKit::ConnectionSession::State;

namespace {

// The closing dot limits the match to packages below grpc.reflection, so a service in
// "grpc.reflectiontools" stays visible.
bool isReflectionService(const std::string& fullName) { return fullName.starts_with("grpc.reflection."); }

// Only exactly 1 takes the singular text; 0 takes the plural, as in "0 services".
std::string countText(std::size_t count, std::string_view one, std::string_view many)
{
    return count == 1 ? tr(one) : tr(many, {std::to_string(count)});
}

} // namespace

// The pointers refer into the schema's own list, so they may be used only while that schema is
// alive. A null schema gives an empty list.
std::vector<const TrevixProto::ProtoService*> visibleServices(const TrevixProto::ProtoSchema* schema)
{
    std::vector<const TrevixProto::ProtoService*> services;
    if (!schema)
        return services;
    for (const auto& service : schema->services)
        if (!isReflectionService(service.fullName))
            services.push_back(&service);
    return services;
}

// The result does not share ownership of the schema: the caller must keep the definition, or
// another copy of its shared pointer, while using the pointers.
std::vector<const TrevixProto::ProtoService*> visibleServices(const std::optional<GRPCDefinition>& definition)
{
    return visibleServices(definition ? definition->schema.get() : nullptr);
}

bool usesProtoFiles(std::optional<bool> picked, const TrevixKit::Connection& connection)
{
    // A pick of false also counts as a pick, and wins even when the connection has proto files.
    return picked.value_or(!connection.protoFiles.empty());
}

std::string servicesTitle(std::size_t count) { return countText(count, KT_TR_NOOP("1 service"), KT_TR_NOOP("%1 services")); }

std::string filesTitle(std::size_t count) { return countText(count, KT_TR_NOOP("1 file in this space"), KT_TR_NOOP("%1 files in this space")); }

std::string methodCountText(const std::optional<GRPCDefinition>& definition, const std::string& entry)
{
    if (!definition || !definition->schema)
        return {};
    const auto& files = definition->schema->files;
    // The name in a compiled file is optional, hence value_or before the comparison.
    const auto file = std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.name.value_or("") == entry; });
    if (file == files.end())
        return {};
    std::size_t methods = 0;
    for (const auto& service : file->service)
        methods += service.method.size();
    return countText(methods, KT_TR_NOOP("1 method"), KT_TR_NOOP("%1 methods"));
}

std::string loadedLine(const GRPCDefinition& definition, const std::string& time)
{
    return "\u00B7 " + shownName(definition.source) + " \u00B7 " + time;
}

std::string methodNames(const TrevixProto::ProtoService& service)
{
    std::string names;
    for (const auto& method : service.methods)
        names += (names.empty() ? "" : ", ") + shownName(method.name);
    return names;
}

// Looks for ".proto:" anywhere in the text, so a message of several lines matches when just one of
// them names a file position.
bool isProtocOutput(const std::string& problem) { return problem.find(".proto:") != std::string::npos; }

std::string selectionText(const TrevixKit::Connection& connection)
{
    const auto chosen = connection.grpcMethod();
    return chosen ? chosen->first + "/" + chosen->second : std::string();
}

// An empty selection gives the "choose" item whatever offersStoredMethod says. The stored item
// carries the selection as both title and tag, so the current choice still has an entry when the
// definition lacks it.
std::vector<MethodItem> methodItems(const TrevixKit::Connection& connection, const std::optional<GRPCDefinition>& definition,
                                    bool offersStoredMethod)
{
    std::vector<MethodItem> items;
    const auto selection = selectionText(connection);
    if (selection.empty())
        items.push_back({MethodItem::Kind::choose, tr("Choose a method"), {}});
    else if (!offersStoredMethod)
        items.push_back({MethodItem::Kind::stored, selection, selection});
    for (const auto* service : visibleServices(definition)) {
        items.push_back({MethodItem::Kind::section, service->fullName, {}});
        // The tag has the same form as selectionText, so the chosen method can be found by
        // comparing strings. A heading's tag is empty, which methodFromTag turns into none.
        for (const auto& method : service->methods)
            items.push_back({MethodItem::Kind::method, method.name, service->fullName + "/" + method.name});
    }
    return items;
}

// "shop.Orders/Get" gives "shop.Orders" and "Get". Text without a slash, "/Get" and "shop.Orders/"
// give none, and anything after a second slash stays in the method.
std::optional<std::pair<std::string, std::string>> methodFromTag(std::string_view tag)
{
    const auto slash = tag.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    const auto service = tag.substr(0, slash);
    const auto method = tag.substr(slash + 1);
    if (service.empty() || method.empty())
        return std::nullopt;
    return std::pair(std::string(service), std::string(method));
}

// An unknown kind, or one where the client sends no stream, gives the default: hidden, disabled
// and without a tooltip.
StreamControls streamControls(std::optional<TrevixKit::GRPCCallKind> kind, bool sessionOpen, bool streamEnded)
{
    if (!kind || !TrevixKit::sendsStream(*kind))
        return {};
    const bool takes = sessionOpen && !streamEnded;
    // A session that is not open decides first: the tooltip then asks for Start even if
    // streamEnded is true.
    std::string tooltip = takes ? tr("Send the message on the stream (Ctrl+Return)")
                        : sessionOpen ? tr("You ended the stream: the server is answering")
                                      : tr("Click Start first (Ctrl+Return)");
    return {true, takes, std::move(tooltip)};
}

// The order of the checks matters. A running session shows progress even when a call result is
// present, and a failed ending hides a result that has a status. A session closed without failure
// and without a status falls back to beforeCall.
ResponseLayout responseLayout(const State& state, const std::optional<TrevixKit::ConnectionSession::CallResult>& call)
{
    if (state.kind == State::Kind::connecting || state.kind == State::Kind::open)
        return ResponseLayout::progress;
    if (state.kind == State::Kind::closed && state.ending && state.ending->kind() == TrevixKit::ConnectionEnding::Kind::failed)
        return ResponseLayout::failure;
    if (call && call->status)
        return ResponseLayout::result;
    return ResponseLayout::beforeCall;
}

std::string progressText(const std::string& method) { return tr("Calling %1\u2026", {shownName(method)}); }

std::string beforeCallMessage(const std::string& method)
{
    return tr("Click Invoke (Ctrl+Return) to call %1. The response, its metadata and trailers appear here.",
              {method.empty() ? tr("the method") : shownName(method)});
}

std::string infoText(const TrevixKit::ConnectionSession::CallResult& call, std::chrono::system_clock::time_point now)
{
    // The size is that of the message's raw bytes, not of the JSON shown for it, and it is left
    // out while there is no response.
    std::string text = shortDurationText(call.duration(now));
    if (call.response)
        text += " \u00B7 " + formattedByteCount(static_cast<std::int64_t>(call.response->bytes.size()));
    return text;
}

std::string responseMessageText(const std::string& json)
{
    try {
        return TrevixProto::ProtoJSON::parse(json, 200).prettyText();
    } catch (const KelvorPlatform::Error&) {
        // Only the platform's Error is caught, so any other exception reaches the caller.
        return json;
    }
}

std::string statusMessageText(const TrevixKit::GRPCStatus& status)
{
    if (status.message && !status.message->empty())
        return *status.message;
    return tr("The server gave no message.");
}

std::string metadataTitle(std::size_t count) { return tr("Metadata %1", {std::to_string(count)}); }

std::string trailersTitle(std::size_t count) { return tr("Trailers %1", {std::to_string(count)}); }

std::string testsTitle(const GRPCScriptRun& run)
{
    // A run with script errors but no tests shows "Tests 0/0", which sets it apart from a run with
    // nothing to report.
    if (run.tests.empty() && run.errors.empty())
        return tr("Tests");
    return tr("Tests %1/%2", {std::to_string(run.passedCount()), std::to_string(run.tests.size())});
}

const std::string& testsEmptyMessage()
{
    // The text is made on the first call and kept until the program ends, so the returned
    // reference stays valid.
    static const std::string text = tr("Write tests with pm.test in the On message or After response script of the call.");
    return text;
}

double shownDeadline(const TrevixKit::Connection& connection) { return TrevixKit::GRPCSettings(connection.settings).deadline; }

double shownMaxMessageSize(const TrevixKit::Connection& connection)
{
    return TrevixKit::GRPCSettings(connection.settings).maxMessageSize;
}

std::string shownServerName(const TrevixKit::Connection& connection)
{
    return TrevixKit::GRPCSettings(connection.settings).serverName;
}

std::vector<IdentityItem> identityItems(const std::vector<std::pair<std::string, std::string>>& referencesAndNames)
{
    // "None" carries no reference and stays at index 0, so the identity at position i of the input
    // becomes item i + 1.
    std::vector<IdentityItem> items {{std::nullopt, tr("None")}};
    for (const auto& [reference, name] : referencesAndNames)
        items.push_back({reference, name});
    return items;
}

// The comparison is between optionals: no choice matches the "None" item, while an empty string is
// a reference of its own and does not. A reference no longer in the list gives none, not index 0.
std::optional<std::size_t> selectedIdentityItem(const std::vector<IdentityItem>& items, const std::optional<std::string>& chosen)
{
    for (std::size_t index = 0; index < items.size(); ++index)
        if (items[index].reference == chosen)
            return index;
    return std::nullopt;
}

bool certificateNeedsPassword(const std::string& fileName, std::string_view contents)
{
    std::string lower = fileName;
    // Taking each character as unsigned char keeps std::tolower defined for non-ASCII file names.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.ends_with(".p12") || lower.ends_with(".pfx"))
        return true;
    // PEM text holds a "-----BEGIN " marker; contents without one count as binary, which includes
    // an empty file. The name is tested first, so a file ending in ".P12" asks for a password
    // whatever it contains.
    return contents.find("-----BEGIN ") == std::string_view::npos;
}

} // namespace KelvorTrevix::GRPCViewTexts
