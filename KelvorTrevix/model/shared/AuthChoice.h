#pragma once
#include <KelvorTrevix/model/app/AppModel.h>
#include <TrevixKit/model/Auth.h>

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace KelvorTrevix {

// The selection of the authorization editor's type picker: one of the kinds the client
// sends, a type kept from an import that it doesn't send, or inheriting from the parent.
struct AuthChoice {
    struct Other {
        std::string type;   // as stored
        bool operator==(const Other&) const = default;
    };
    struct Inherit {
        bool operator==(const Inherit&) const = default;
    };
    std::variant<TrevixKit::Auth::Kind, Other, Inherit> value;

    bool operator==(const AuthChoice&) const = default;

    // Read: no auth is inherit when the host allows it, else "No Auth"; a known type is its
    // kind; any other type is `other`.
    static AuthChoice of(const std::optional<TrevixKit::Auth>&, bool allowsInherit);
    // Write: `other` changes nothing; inherit removes the auth; a kind sets only the type,
    // keeping every type's rows (none are added).
    void apply(std::optional<TrevixKit::Auth>&) const;

    // The picker's entries in order: inherit (when allowed), the four kinds, and the stored
    // type when it is none of them.
    static std::vector<AuthChoice> entries(const std::optional<TrevixKit::Auth>&, bool allowsInherit);
    // The entry's title: "Inherit auth from parent", the kind's title, or the type verbatim.
    std::string title() const;
    // The caption under the picker.
    std::string help() const;
};

namespace AuthEditorText {

// The display title of an auth type: "No Auth", "Basic Auth", "Bearer Token", "API Key";
// any other type unchanged (not localised).
std::string kindTitle(std::string_view type);

// One form row of a kind: its label, the attribute key and whether the field is masked.
struct Field {
    std::string label;
    std::string key;
    bool isSecure = false;
};
// The text fields of a kind, in order (API Key's "Add to" picker follows them, keyed "in").
std::vector<Field> fields(TrevixKit::Auth::Kind);

// An attribute's text, or the default when there is no auth, no row or an empty value
// ("header" is the default of the API key's placement "in").
std::string attribute(const std::optional<TrevixKit::Auth>&, std::string_view key, std::string_view defaultValue = {});
// Writes an attribute of the current type; without an auth nothing is written.
void setAttribute(std::optional<TrevixKit::Auth>&, std::string_view key, std::string value);

// The auth an item would inherit and the folder or collection that sets it.
struct InheritedAuth {
    TrevixKit::Auth auth;
    std::string source;
    bool operator==(const InheritedAuth&) const = default;
};
// What the editor shows as inherited: the effective auth when a parent gives it, none when
// the item has its own or no parent sets one.
std::optional<InheritedAuth> inheritedAuth(const AppModel::EffectiveAuth&);
// The inherit form's line: "This request uses Bearer Token from “Users”." or, with no
// parent auth, "No parent sets auth: the request is sent without it.".
std::string inheritedLine(const std::optional<InheritedAuth>&);

// Whether the row of `key` shows the written-secret note: the key holds a secret for the
// auth's type and its text is a literal, not only {{name}} references.
bool showsWrittenSecretNote(const std::optional<TrevixKit::Auth>&, std::string_view key);
// "Saved in the file as written. Use a secret variable, such as {{token}}."
std::string writtenSecretNote();

} // namespace AuthEditorText

} // namespace KelvorTrevix
