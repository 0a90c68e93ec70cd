#pragma once
// The Qt-free decisions of the shared editors (key/value rows, authorization, variable
// fields and their hover cards), so each is tested as a table and the views only draw them.
// Positions the views use are UTF-16 units of the text, as Qt indexes QString.
#include <TrevixKit/execution/VariableContext.h>
#include <TrevixKit/model/Auth.h>
#include <TrevixKit/model/KeyValue.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace KelvorTrevix {

// ---- Key/value rows ----

// Writes `row` over the first row with its id. A row not in the list (the draft row) is
// appended when it is not blank or is a file row; true when it was appended, so the editor
// takes a new draft id. A blank draft writes nothing.
bool writeKeyValueRow(std::vector<TrevixKit::KeyValue>& rows, const TrevixKit::KeyValue& row);
// Removes every row with that id, keeping the order of the others.
void deleteKeyValueRows(std::vector<TrevixKit::KeyValue>& rows, const KelvorPlatform::UUID& id);

// ---- Authorization ----

struct AuthChoice {
    struct Other {
        std::string type;
        bool operator==(const Other&) const = default;
    };
    struct Inherit {
        bool operator==(const Inherit&) const = default;
    };
    std::variant<TrevixKit::Auth::Kind, Other, Inherit> value;
    bool operator==(const AuthChoice&) const = default;
};

// The picker's selection for an auth (none: inherit where allowed, else no auth).
AuthChoice authChoice(const std::optional<TrevixKit::Auth>&, bool allowsInherit);
// The auth after choosing: inherit clears it, a kind keeps every type's rows, other changes nothing.
std::optional<TrevixKit::Auth> authChoosing(const std::optional<TrevixKit::Auth>&, const AuthChoice&);
// "Basic Auth" for "basic"; any other type string as it is.
std::string authKindTitle(std::string_view type);
std::string authChoiceHelp(const AuthChoice&);
// The line of an inheriting form: the inherited auth and the folder or collection setting it.
std::string inheritedAuthLine(const std::optional<TrevixKit::Auth>& inherited, const std::optional<std::string>& source);
// The attributes a kind's form shows, in order: label and key ("Password" -> "password").
struct AuthField {
    std::string label;
    std::string key;
    bool secure = false;
    bool operator==(const AuthField&) const = default;
};
std::vector<AuthField> authFields(TrevixKit::Auth::Kind);
// Whether the field of `key` warns that its value is saved as written.
bool showsWrittenSecretWarning(const std::optional<TrevixKit::Auth>&, std::string_view key);
std::string writtenSecretWarning();

// ---- Variable fields ----

// One {{name}} reference of a field's text: its whole range in UTF-16 units and whether
// the variables define its name.
struct ReferenceSpan {
    std::string name;
    std::size_t start = 0;    // UTF-16
    std::size_t length = 0;   // UTF-16
    bool defined = false;
    bool operator==(const ReferenceSpan&) const = default;
};
// All references in text order; the byte ranges go through one forward walk of the text.
std::vector<ReferenceSpan> referenceSpans(std::string_view text, const TrevixKit::VariableContext&);

// What the hover card of a name shows: a snapshot made when the card opens.
struct VariableCard {
    struct Value {
        std::string text;
        bool operator==(const Value&) const = default;
    };
    struct Secret {
        bool operator==(const Secret&) const = default;
    };
    struct Generated {
        bool operator==(const Generated&) const = default;
    };
    struct Missing {
        bool operator==(const Missing&) const = default;
    };
    using State = std::variant<Value, Secret, Generated, Missing>;

    std::string name;
    State state = Missing {};
    std::optional<TrevixKit::VariableContext::Scope> scope;
    std::optional<std::string> environmentName;

    static VariableCard make(std::string name, const TrevixKit::VariableContext&, const std::optional<std::string>& environmentName);
    // The value, "Empty", "Secret value, hidden", "Generated when the request is sent" or "Not defined".
    std::string stateText() const;
    // Where the value comes from: "Environment “Staging”", "Collection", …; none when not found.
    std::optional<std::string> sourceText() const;
    bool operator==(const VariableCard&) const = default;
};
// The red hint of a card whose name is defined nowhere.
std::string missingVariableHint();
// The eight bullets a secret shows, whatever its length.
std::string secretMask();

// The accessible help of a field: one line per reference, "name: state (source)"; none
// without references. A secret's value is never in it.
std::optional<std::string> variableAccessibilityHelp(std::string_view text, const TrevixKit::VariableContext&,
                                                     const std::optional<std::string>& environmentName);

// Pasting into a one-line field: every line break (U+000A–U+000D, U+0085, U+2028, U+2029)
// becomes one space, nothing trimmed ("a\r\nb" gives "a  b").
std::string singleLinePaste(std::string_view pasted);
// The trimmed command when the pasted text, trimmed, begins with "curl " in any case.
std::optional<std::string> pastedCurlCommand(std::string_view pasted);

} // namespace KelvorTrevix
