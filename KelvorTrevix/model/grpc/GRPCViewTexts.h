#pragma once
// The decisions and texts of the gRPC sections of the connection editor: the definition
// section (source, titles, method counts), the message editor (method items, stream
// controls), the unary response pane (layout, header texts, message text) and the settings
// rows. Qt-free, so each is tested as a table; the views only draw them.
#include <KelvorTrevix/model/grpc/GRPCTabState.h>
#include <TrevixKit/connections/ConnectionSession.h>
#include <TrevixKit/connections/GRPCCall.h>
#include <TrevixKit/model/Connection.h>
#include <proto/ProtoSchema.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace KelvorTrevix::GRPCViewTexts {

// ---- Definition section ----
// The services a user is offered: all but the server-reflection ones, in the schema's order.
std::vector<const TrevixProto::ProtoService*> visibleServices(const TrevixProto::ProtoSchema*);
std::vector<const TrevixProto::ProtoService*> visibleServices(const std::optional<GRPCDefinition>&);
// The segment shown: the user's pick while there is one, else whether the connection has files.
bool usesProtoFiles(std::optional<bool> picked, const TrevixKit::Connection&);
// "1 service", "3 services".
std::string servicesTitle(std::size_t count);
// "1 file in this space", "2 files in this space".
std::string filesTitle(std::size_t count);
// "1 method", "0 methods" for the compiled file named exactly as the entry (services of
// every kind counted); empty without a definition or such a file.
std::string methodCountText(const std::optional<GRPCDefinition>&, const std::string& entry);
// "· reflection v1 · 14:05", with the load time already formatted by the caller's locale.
std::string loadedLine(const GRPCDefinition&, const std::string& time);
// The method names of a service joined by ", ".
std::string methodNames(const TrevixProto::ProtoService&);
// protoc's own lines ("orders.proto:3:1: …") read best in a monospaced font.
bool isProtocOutput(const std::string& problem);

// ---- Message editor ----
// "service/method" when both are chosen, else empty.
std::string selectionText(const TrevixKit::Connection&);

struct MethodItem {
    enum class Kind { choose, stored, section, method };
    Kind kind = Kind::method;
    std::string title;
    std::string tag;   // what choosing the item writes; empty for a section heading
    bool operator==(const MethodItem&) const = default;
};
// The method picker's items: "Choose a method" while none is chosen, the stored choice when
// the definition does not offer it, then per visible service its heading and its methods.
std::vector<MethodItem> methodItems(const TrevixKit::Connection&, const std::optional<GRPCDefinition>&, bool offersStoredMethod);
// The service and method a picker tag names: split at the first "/", empty pieces dropped,
// exactly two pieces; none otherwise.
std::optional<std::pair<std::string, std::string>> methodFromTag(std::string_view tag);

struct StreamControls {
    bool shown = false;     // client streaming and bidirectional only
    bool enabled = false;   // the stream takes messages
    std::string sendTooltip;
    bool operator==(const StreamControls&) const = default;
};
StreamControls streamControls(std::optional<TrevixKit::GRPCCallKind>, bool sessionOpen, bool streamEnded);

// ---- Response pane ----
enum class ResponseLayout { progress, failure, result, beforeCall };
ResponseLayout responseLayout(const TrevixKit::ConnectionSession::State&,
                              const std::optional<TrevixKit::ConnectionSession::CallResult>&);
// "Calling Say…"; the name goes in unchanged, also when empty.
std::string progressText(const std::string& method);
// The note's message, "the method" standing in for an empty name.
std::string beforeCallMessage(const std::string& method);
// "120 ms · 18 bytes": the elapsed time (to `now` while running) and, with a response
// message, its size.
std::string infoText(const TrevixKit::ConnectionSession::CallResult&, std::chrono::system_clock::time_point now);
// The message as indented JSON, or the text as received when it does not parse (200 levels).
std::string responseMessageText(const std::string& json);
// The status message, or "The server gave no message." when it has none.
std::string statusMessageText(const TrevixKit::GRPCStatus&);
std::string metadataTitle(std::size_t count);
std::string trailersTitle(std::size_t count);
// "Tests 2/3" once the run has tests or errors (skipped tests count in the total), else "Tests".
std::string testsTitle(const GRPCScriptRun&);
// The hint of an empty Tests part.
const std::string& testsEmptyMessage();

// ---- Settings rows ----
// The value a number row shows, through the typed settings (defaults and bounds applied).
double shownDeadline(const TrevixKit::Connection&);
double shownMaxMessageSize(const TrevixKit::Connection&);
std::string shownServerName(const TrevixKit::Connection&);
// The choice a certificate item stands for: none for "None".
struct IdentityItem {
    std::optional<std::string> reference;
    std::string title;
    bool operator==(const IdentityItem&) const = default;
};
// "None" first, then one item per identity in the list's order.
std::vector<IdentityItem> identityItems(const std::vector<std::pair<std::string, std::string>>& referencesAndNames);
// The index of the item standing for the chosen reference; none when it is not listed.
std::optional<std::size_t> selectedIdentityItem(const std::vector<IdentityItem>&, const std::optional<std::string>& chosen);
// A certificate file asks its password when it is PKCS #12 (binary or named .p12/.pfx).
bool certificateNeedsPassword(const std::string& fileName, std::string_view contents);

} // namespace KelvorTrevix::GRPCViewTexts
