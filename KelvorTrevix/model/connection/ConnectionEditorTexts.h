#pragma once
// The decisions and texts of the connection editor (kind label, address placeholder, section
// labels, the action button's variant, the status line, the composer's width classes and its
// size line). Qt-free, so each is tested as a table; the views only draw them.
#include <KelvorTrevix/model/connection/ConnectionSection.h>
#include <TrevixKit/connections/ConnectionSession.h>
#include <TrevixKit/connections/GRPCCall.h>
#include <TrevixKit/execution/VariableContext.h>
#include <TrevixKit/model/Connection.h>
#include <TrevixKit/model/Event.h>
#include <design/Shade.h>

#include <optional>
#include <string>
#include <vector>

namespace KelvorTrevix {

// ---- Address bar ----
// The kind's label in the address box: "WebSocket" or "WS" while narrow, and so on; never
// translated.
std::string connectionKindLabel(TrevixKit::ConnectionKind, bool narrow);
KelvorDesign::Shade connectionKindColour(TrevixKit::ConnectionKind);
// An example address of the kind's shape.
std::string addressPlaceholder(TrevixKit::ConnectionKind);
// The editor gives way below this width (device-independent pixels).
inline constexpr int narrowEditorWidth = 480;
inline bool isNarrowEditor(int width) { return width < narrowEditorWidth; }

// The one action button's variants, by kind and session state.
enum class ConnectionAction { connect, connectAgain, cancel, stopTrying, disconnect, invoke, start, cancelCall, cancelStream };
ConnectionAction connectionAction(TrevixKit::ConnectionKind, const TrevixKit::ConnectionSession::State&, bool isActive,
                                  std::optional<TrevixKit::GRPCCallKind> callKind);
// Whether the variant starts something (prominent look; disconnect otherwise).
bool startsConnection(ConnectionAction);

// ---- Status line ----
struct ConnectionStatusLine {
    enum class Look { plain, spinner, dot };
    Look look = Look::plain;
    KelvorDesign::Shade colour = KelvorDesign::Shade::secondary;   // of the text (and of the dot)
    std::string text;
    std::string tooltip;   // the closed sentence; empty otherwise
    bool operator==(const ConnectionStatusLine&) const = default;
};
// The status of the session at `now`. `call` is set for a gRPC tab (unary when it has no
// call kind yet); `loading` tells that the gRPC service definition loads.
ConnectionStatusLine connectionStatusLine(const TrevixKit::ConnectionSession::State&,
                                          std::optional<TrevixKit::ConnectionSession::Date> openedAt,
                                          std::optional<TrevixKit::GRPCCallKind> call, bool loading,
                                          std::optional<TrevixKit::ConnectionSession::Date> callStartedAt,
                                          TrevixKit::ConnectionSession::Date now);

// ---- Sections ----
std::string connectionSectionTitle(ConnectionSection, TrevixKit::ConnectionKind);
// The count after the title; none for a count of 0 and for sections without a count.
std::optional<std::string> connectionSectionBadge(ConnectionSection, const TrevixKit::Connection&);
// The small mark: scripts written, a last will set, an authorization of its own.
bool connectionSectionMarked(ConnectionSection, const TrevixKit::Connection&, const std::vector<TrevixKit::Event>&);
// The note under a section's content that says where its values go: the params and headers
// tables, and the authorization of the kinds whose authorization editor is the general one
// (not MQTT's); none for the other sections.
std::optional<std::string> connectionSectionNote(ConnectionSection, TrevixKit::ConnectionKind);

// ---- Composer ----
// Below this width the composer stacks its parts and its format picker becomes a menu.
int composerNarrowWidth(TrevixKit::ConnectionKind);
inline bool isNarrowComposer(TrevixKit::ConnectionKind kind, int width) { return width < composerNarrowWidth(kind); }
std::string messagePlaceholder(TrevixKit::ConnectionMessage::Format, TrevixKit::ConnectionMessage::Encoding);
// The bytes the composed message sends, variables substituted and binary decoded; the
// UTF-8 length of the raw text when it cannot be built.
std::string messageSizeText(const TrevixKit::ConnectionMessage&, const TrevixKit::VariableContext&);
// Whether Beautify gives a result: a JSON object or array (a parse, no formatting).
bool canBeautify(const std::string& text);
// The text indented by 2, or none when it is not a JSON object or array.
std::optional<std::string> beautified(const std::string& text);
// ---- Saved messages ----
// The name the save alert offers: the composed message's own, else "New Message".
std::string proposedMessageName(const TrevixKit::ConnectionMessage& composed);
// The name a row shows: "Untitled" for an empty one.
std::string savedMessageTitle(const TrevixKit::ConnectionMessage&);
// Whether a saved message is the composed one, names aside.
bool isComposedMessage(const TrevixKit::ConnectionMessage& saved, const TrevixKit::ConnectionMessage& composed);
// Commits the naming alert: renames the saved message at `index`, or (no index) saves the
// composed message under the name, replacing the first saved message of exactly that name.
// A blank name, or an index no longer in the list, changes nothing; false then.
bool commitMessageName(TrevixKit::Connection&, std::optional<std::size_t> index, const std::string& name);

} // namespace KelvorTrevix

namespace KelvorTrevix {

// What a settings number field commits: none for unparsable text or the value already shown;
// values below 0 become 0.
std::optional<double> settingNumberToWrite(std::optional<double> typed, double shown);

} // namespace KelvorTrevix
