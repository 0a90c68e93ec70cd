/*
 * Words the dialog that moves tokens or passwords written in a request into secret variables, and
 * checks the variable names typed there. Most texts come in two overloads: the one taking Places
 * asks onlyPasswords and either uses password wording or hands the number of places to the one
 * taking a count, which speaks of tokens. Singular or plural follows the number of places, and the
 * explanation also depends on the number of environments. nameProblem works on the names as
 * trimmedNames returns them.
 */
#include <KelvorTrevix/model/git/MoveTokenTexts.h>

#include <KelvorTrevix/model/git/GitSheetTexts.h>
#include <KelvorTrevix/model/shared/AuthChoice.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <platform/Translate.h>

#include <algorithm>
#include <set>
#include <variant>

namespace KelvorTrevix::MoveTokenTexts {

using KelvorPlatform::tr;
using Finding = TrevixKit::WrittenSecrets::Finding;

// Gives a place as its kind and name, so a header called X-Key reads "Header · X-Key". The
// handshake payload is what remains after the two tests; a further kind of place would need a test
// of its own before the last line, where std::get throws on any other kind.
std::string tokenPlaceLabel(const Finding::Place& place)
{
    // The names come from the request's file: each with its marks, isolated from the rest.
    if (const auto* auth = std::get_if<Finding::Auth>(&place)) {
        // A known type has a title from the program's own wording and is shown as it is. For an
        // unknown type the title gets the same treatment as other names from the file.
        const bool known = TrevixKit::Auth::kind(auth->type).has_value();
        const std::string kind = AuthEditorText::kindTitle(auth->type);
        return (known ? kind : shownName(kind)) + " · " + shownName(auth->key);
    }
    if (const auto* header = std::get_if<Finding::Header>(&place))
        return tr("Header · %1", {shownName(header->name)});
    return tr("Handshake · %1", {shownName(std::get<Finding::HandshakePayload>(place).key)});
}

// A count of zero takes the singular, as in the other texts chosen by count.
std::string title(std::size_t places)
{
    return places <= 1 ? tr("Move the token to a secret variable") : tr("Move the tokens to secret variables");
}

// One header, handshake value or auth value under another key is enough to make this false, and
// the whole dialog then speaks of tokens. The test for an empty list is needed because all_of is
// true for one.
bool onlyPasswords(const Places& places)
{
    return !places.empty() && std::ranges::all_of(places, [](const Finding::Place& place) {
        const auto* auth = std::get_if<Finding::Auth>(&place);
        return auth && auth->key == "password";
    });
}

// A basic password alone gives "Move the password…"; the same password beside a header gives "Move
// the tokens…", since the mixed list falls through to the count.
std::string title(const Places& places)
{
    if (!onlyPasswords(places))
        return title(places.size());
    return places.size() <= 1 ? tr("Move the password to a secret variable") : tr("Move the passwords to secret variables");
}

// Picks one of six sentences, by one or several places and by none, one or several environments.
// The count overload below has the same six for tokens, so a change in what a move does has to be
// worded in both.
std::string explanation(const Places& places, std::size_t environments)
{
    if (!onlyPasswords(places))
        return explanation(places.size(), environments);
    const std::string n = std::to_string(environments);
    if (places.size() <= 1) {
        if (environments == 0)
            return tr("The request will use the variable instead of the password. There are no environments, so the variable goes "
                      "in Globals, on this computer only, and the password in your keyring.");
        if (environments == 1)
            return tr("The request will use the variable instead of the password. The variable is added to the environment, with "
                      "an empty value in the repository. Your password goes to your keyring.");
        return tr("The request will use the variable instead of the password. The variable is added to all %1 environments, "
                  "with an empty value in the repository. Your password goes to your keyring.",
                  {n});
    }
    // Without an environment the variables go in Globals, so this text says nothing of the
    // repository, unlike the two after it.
    if (environments == 0)
        return tr("The request will use the variables instead of the passwords. There are no environments, so the variables go "
                  "in Globals, on this computer only, and the passwords in your keyring.");
    if (environments == 1)
        return tr("The request will use the variables instead of the passwords. The variables are added to the environment, with "
                  "empty values in the repository. Your passwords go to your keyring.");
    return tr("The request will use the variables instead of the passwords. The variables are added to all %1 environments, "
              "with empty values in the repository. Your passwords go to your keyring.",
              {n});
}

std::string pickerTitle(const Places& places)
{
    if (!onlyPasswords(places))
        return pickerTitle(places.size());
    return places.size() <= 1 ? tr("This password is for") : tr("These passwords are for");
}

std::string moveButton(const Places& places)
{
    if (!onlyPasswords(places))
        return moveButton(places.size());
    return places.size() <= 1 ? tr("Move Password") : tr("Move Passwords");
}

// Three places with two environments give the last sentence, "added to all 2 environments". One
// environment has its own sentence, so the number isn't shown for it.
std::string explanation(std::size_t places, std::size_t environments)
{
    const std::string n = std::to_string(environments);
    if (places <= 1) {
        if (environments == 0)
            return tr("The request will use the variable instead of the token. There are no environments, so the variable goes in "
                      "Globals, on this computer only, and the token in your keyring.");
        if (environments == 1)
            return tr("The request will use the variable instead of the token. The variable is added to the environment, with an "
                      "empty value in the repository. Your token goes to your keyring.");
        return tr("The request will use the variable instead of the token. The variable is added to all %1 environments, with an "
                  "empty value in the repository. Your token goes to your keyring.",
                  {n});
    }
    if (environments == 0)
        return tr("The request will use the variables instead of the tokens. There are no environments, so the variables go in "
                  "Globals, on this computer only, and the tokens in your keyring.");
    if (environments == 1)
        return tr("The request will use the variables instead of the tokens. The variables are added to the environment, with "
                  "empty values in the repository. Your tokens go to your keyring.");
    return tr("The request will use the variables instead of the tokens. The variables are added to all %1 environments, with "
              "empty values in the repository. Your tokens go to your keyring.",
              {n});
}

std::string pickerTitle(std::size_t places)
{
    return places <= 1 ? tr("This token is for") : tr("These tokens are for");
}

// Speaks of a value rather than a token or password, so the same two sentences suit either kind
// and need no overload for Places.
std::string otherEnvironmentsNote(std::size_t places)
{
    return places <= 1 ? tr("In the other environments the value stays empty until you enter one.")
                       : tr("In the other environments the values stay empty until you enter them.");
}

std::string moveButton(std::size_t places)
{
    return places <= 1 ? tr("Move Token") : tr("Move Tokens");
}

// Keeps the order and number of the names, an emptied one included, so each result still belongs
// to the value at the same index.
std::vector<std::string> trimmedNames(const std::vector<std::string>& names)
{
    std::vector<std::string> trimmed;
    trimmed.reserve(names.size());
    for (const auto& name : names)
        trimmed.push_back(GitSheetTexts::trimmed(name));
    return trimmed;
}

// Returns the first problem found, in a fixed order: missing names, then braces, then duplicates.
// Two empty names are therefore reported as missing, not as equal. Since the trimmed names are
// what is judged, a caller that stores names has to trim them the same way.
std::optional<std::string> nameProblem(const std::vector<std::string>& names)
{
    const auto trimmed = trimmedNames(names);
    for (const auto& name : trimmed)
        if (name.empty())
            return tr("Every value needs a variable name.");
    // A variable is written between double braces, as in replaceWarning, so a brace inside its
    // name would blur where the name ends.
    for (const auto& name : trimmed)
        if (name.find_first_of("{}") != std::string::npos)
            return tr("A variable name can’t have { or }.");
    // A set drops repeats, so a smaller size means two names are equal: " key" and "key " both
    // trim to "key", leaving one entry for two names. Letter case counts, so "Key" and "key" pass.
    if (std::set<std::string>(trimmed.begin(), trimmed.end()).size() != trimmed.size())
        return tr("Each value needs a name of its own.");
    return std::nullopt;
}

// The name and the environment both go through shownName, which keeps the fixed wording apart from
// names the user chose.
std::string replaceWarning(const std::string& name, const std::string& environment)
{
    return tr("{{%1}} already holds another value in %2: moving replaces it.", {shownName(name), shownName(environment)});
}

} // namespace KelvorTrevix::MoveTokenTexts
