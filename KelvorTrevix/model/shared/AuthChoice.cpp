/*
 * Links the optional auth of a request or parent to the choices of the auth editor and supplies
 * the editor's texts. A missing auth means inheriting where that is allowed, and no auth where it
 * isn't. A type that `Auth::kind` doesn't know is carried as `Other`, so it can be shown and left
 * as it is. `of` reads the current choice, `entries` lists those on offer and `apply` writes one
 * back; the attribute functions then work on the auth that `apply` left.
 */
#include <KelvorTrevix/model/shared/AuthChoice.h>
#include <KelvorTrevix/model/shared/OutsideText.h>

#include <TrevixKit/execution/WrittenSecrets.h>
#include <platform/Translate.h>

using KelvorPlatform::tr;
using TrevixKit::Auth;

namespace KelvorTrevix {

AuthChoice AuthChoice::of(const std::optional<Auth>& auth, bool allowsInherit)
{
    // The same empty value gives two choices: `Inherit` where there can be a parent, else
    // `noauth`.
    if (!auth)
        return allowsInherit ? AuthChoice {Inherit {}} : AuthChoice {Auth::Kind::noauth};
    if (auto kind = auth->kind())
        return {*kind};
    return {Other {auth->type}};
}

void AuthChoice::apply(std::optional<Auth>& auth) const
{
    // Returning early keeps the type and parameters of an auth this editor can't build.
    if (std::holds_alternative<Other>(value))
        return;
    if (std::holds_alternative<Inherit>(value)) {
        // Inheriting is stored as no auth at all, so the parameters entered so far go with it.
        auth.reset();
        return;
    }
    Auth next(std::string(Auth::rawValue(std::get<Auth::Kind>(value))));
    // The parameters of the old type are carried over, so going from basic to bearer and back
    // finds the username and password again. Only the type changes.
    if (auth)
        next.parameters = auth->parameters;
    auth = std::move(next);
}

std::vector<AuthChoice> AuthChoice::entries(const std::optional<Auth>& auth, bool allowsInherit)
{
    std::vector<AuthChoice> result;
    if (allowsInherit)
        result.push_back({Inherit {}});
    for (auto kind : Auth::allKinds)
        result.push_back({kind});
    // The unknown type is offered only while the auth has it. Once another kind has been applied,
    // the entry is gone from the next list.
    if (auth && !auth->kind())
        result.push_back({Other {auth->type}});
    return result;
}

std::string AuthChoice::title() const
{
    if (const auto* kind = std::get_if<Auth::Kind>(&value))
        return AuthEditorText::kindTitle(Auth::rawValue(*kind));
    if (const auto* other = std::get_if<Other>(&value))
        return other->type;
    return tr("Inherit auth from parent");
}

std::string AuthChoice::help() const
{
    // Each known kind returns inside the `switch`; `Other` and `Inherit` go on to the lines below.
    if (const auto* kind = std::get_if<Auth::Kind>(&value)) {
        switch (*kind) {
        case Auth::Kind::noauth: return tr("The request is sent without auth.");
        case Auth::Kind::basic: return tr("Sends the username and password in the Authorization header.");
        case Auth::Kind::bearer: return tr("Sends the token in the Authorization header.");
        case Auth::Kind::apikey: return tr("Sends a key and value in a header or in the query.");
        }
    }
    if (std::holds_alternative<Other>(value))
        return tr("Kept from the import. KelvorTrevix doesn’t send this type yet.");
    return tr("The request uses the auth of its folder or collection.");
}

namespace AuthEditorText {

std::string kindTitle(std::string_view type)
{
    // Takes the raw type, not the enum, so that `inheritedLine` can also name a parent's unknown
    // type, which comes back as written.
    if (auto kind = Auth::kind(type)) {
        switch (*kind) {
        case Auth::Kind::noauth: return tr("No Auth");
        case Auth::Kind::basic: return tr("Basic Auth");
        case Auth::Kind::bearer: return tr("Bearer Token");
        case Auth::Kind::apikey: return tr("API Key");
        }
    }
    return std::string(type);
}

std::vector<Field> fields(Auth::Kind kind)
{
    switch (kind) {
    case Auth::Kind::noauth: return {};
    case Auth::Kind::basic: return {{tr("Username"), "username", false}, {tr("Password"), "password", true}};
    case Auth::Kind::bearer: return {{tr("Token"), "token", false}};
    case Auth::Kind::apikey: return {{tr("Key"), "key", false}, {tr("Value"), "value", false}};
    }
    return {};
}

// No auth, a value not set and an empty value all give the default, so a caller can't tell them
// apart.
std::string attribute(const std::optional<Auth>& auth, std::string_view key, std::string_view defaultValue)
{
    std::string text = auth ? auth->value(key) : std::string();
    return text.empty() ? std::string(defaultValue) : text;
}

void setAttribute(std::optional<Auth>& auth, std::string_view key, std::string value)
{
    // Without an auth the value is dropped and none is created, so a kind has to be applied first.
    if (auth)
        auth->setValue(std::move(value), key);
}

std::optional<InheritedAuth> inheritedAuth(const AppModel::EffectiveAuth& effective)
{
    // Both parts are needed: an auth without a source is not inherited, and a source without an
    // auth leaves nothing to describe.
    if (!effective.auth || !effective.inheritedFrom)
        return std::nullopt;
    return InheritedAuth {*effective.auth, *effective.inheritedFrom};
}

std::string inheritedLine(const std::optional<InheritedAuth>& inherited)
{
    if (!inherited)
        return tr("No parent sets auth: the request is sent without it.");
    return tr("This request uses %1 from “%2”.", {kindTitle(inherited->auth.type), shownName(inherited->source)});
}

bool showsWrittenSecretNote(const std::optional<Auth>& auth, std::string_view key)
{
    if (!auth)
        return false;
    // The note needs three things: the type is in the table, the key is listed for that type, and
    // the value counts as literal. An unknown type or key ends in false before the value is read.
    const auto& secrets = TrevixKit::WrittenSecrets::secretAttributes();
    const auto listed = secrets.find(auth->type);
    if (listed == secrets.end() || !listed->second.contains(std::string(key)))
        return false;
    return TrevixKit::WrittenSecrets::hasLiteralValue(auth->value(key));
}

std::string writtenSecretNote()
{
    return tr("Saved in the file as written. Use a secret variable, such as {{token}}.");
}

} // namespace AuthEditorText

} // namespace KelvorTrevix
