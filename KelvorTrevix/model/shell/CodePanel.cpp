/*
 * Builds what the code inspector shows for the selected tab and stores the user's choice of
 * target. make() picks the list of targets and the defaults key by the kind of tab, reads the
 * stored choice, has the model generate the code, and passes that through mask() for the screen.
 * choose() runs make() as well, so a choice is checked against the same targets and written under
 * the same key that the inspector reads. Nothing is kept here between calls: the state lives in
 * the model and its user defaults.
 */
#include <KelvorTrevix/model/shell/CodePanel.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/app/Tab.h>
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/model/request/RequestTab.h>
#include <TrevixKit/importing/CodeGenerator.h>
#include <TrevixKit/importing/ConnectionCodeGenerator.h>
#include <platform/Base64.h>
#include <platform/Translate.h>
#include <platform/UserDefaults.h>

#include <algorithm>
#include <set>

namespace KelvorTrevix::CodePanel {

using KelvorPlatform::tr;
namespace Generation = TrevixKit::CodeGeneration;
namespace ConnectionGeneration = TrevixKit::ConnectionCodeGeneration;

std::string connectionKey(TrevixKit::Connection::Kind kind)
{
    return std::string(requestKey) + "." + std::string(TrevixKit::Connection::rawValue(kind));
}

std::vector<Target> requestTargets()
{
    std::vector<Target> targets;
    for (const auto generator : Generation::allCases)
        targets.push_back({std::string(Generation::rawValue(generator)), Generation::title(generator),
                           generator == TrevixKit::CodeGenerator::javascriptFetch});
    return targets;
}

std::vector<Target> connectionTargets(TrevixKit::Connection::Kind kind)
{
    std::vector<Target> targets;
    for (const auto generator : ConnectionGeneration::generators(kind))
        targets.push_back({std::string(ConnectionGeneration::rawValue(generator)), std::string(ConnectionGeneration::title(generator)),
                           ConnectionGeneration::isJavaScript(generator)});
    return targets;
}

namespace {

// Gives no index, rather than 0, for a value that isn't offered, so that make() can tell a stale
// choice from the first target.
std::optional<std::size_t> indexOf(const std::vector<Target>& targets, const std::string& value)
{
    for (std::size_t index = 0; index < targets.size(); ++index)
        if (targets[index].value == value)
            return index;
    return std::nullopt;
}

} // namespace

Shown make(AppModel& model)
{
    Shown shown;
    // Set before anything else, so that the early returns below carry a note too; it is replaced
    // once masking has hidden something.
    shown.note = note(false);
    const std::optional<Tab> selected = model.selectedTab();
    if (selected && selected->connectionTab()) {
        ConnectionTab& tab = *selected->connectionTab();
        const auto kind = tab.connection()->kind();
        shown.targets = connectionTargets(kind);
        shown.defaultsKey = connectionKey(kind);
        // With no targets there is nothing to generate, and front() and the index 0 below need at
        // least one.
        if (shown.targets.empty())
            return shown;
        const std::string stored = model.defaults().stringValue(shown.defaultsKey).value_or(shown.targets.front().value);
        // A stored value that isn't offered leaves selected empty, while the code is still made,
        // for the first target.
        shown.selected = indexOf(shown.targets, stored);
        const Target& target = shown.targets[shown.selected.value_or(0)];
        shown.isJavaScript = target.isJavaScript;
        // The dereference relies on generator() reading back each value that rawValue() gave in
        // connectionTargets().
        shown.code = model.connectionCode(tab, *ConnectionGeneration::generator(target.value));
        // The mask is made from the variables and authorization of this tab, the source of the
        // values filled into its code. Its result goes to masked, while code keeps the real values
        // for Copy.
        auto masked = mask(model.variableContext(tab.collectionID().get()), model.effectiveAuth(tab).auth).mask(shown.code);
        shown.masked = std::move(masked.text);
        shown.note = note(!masked.hidden.empty());
        return shown;
    }

    shown.targets = requestTargets();
    shown.defaultsKey = std::string(requestKey);
    // An unset choice is "curl" and is looked up like a stored one. A stored value that names no
    // generator leaves selected empty and isJavaScript false, and the code below falls back to
    // cURL.
    const std::string stored = model.defaults().stringValue(requestKey).value_or("curl");
    shown.selected = indexOf(shown.targets, stored);
    shown.isJavaScript = stored == "javascriptFetch";
    // The targets and the key are already filled in, so without a request the picker still has its
    // options and choose() can still store one.
    if (!selected || !selected->requestTab())
        return shown;
    const RequestTab& tab = *selected->requestTab();
    const auto generator = Generation::generator(stored).value_or(TrevixKit::CodeGenerator::curl);
    const RequestCode code = model.requestCode(tab, generator);
    shown.code = code.text;
    shown.masked = code.text;
    // A sentence in place of code holds nothing to hide.
    if (!code.isError) {
        auto masked = mask(model.variableContext(tab.collectionID().get()), model.effectiveAuth(tab).auth).mask(code.text);
        shown.masked = std::move(masked.text);
        shown.note = note(!masked.hidden.empty());
    }
    return shown;
}

void choose(AppModel& model, const std::string& value)
{
    // The whole state is built, code included, to get the targets and the key for the selected
    // tab. A value that isn't among those targets is ignored, and the stored choice stays.
    const Shown shown = make(model);
    if (!indexOf(shown.targets, value))
        return;
    model.defaults().setString(shown.defaultsKey, value);
}

// Collects the secrets in two passes: the variables first, each with its name, then the
// credentials of the authorization, without one. The order matters, since the second pass leaves
// out values that the first has already recorded.
TrevixKit::SecretMask mask(const TrevixKit::VariableContext& context, const std::optional<TrevixKit::Auth>& auth)
{
    std::vector<TrevixKit::SecretMask::Secret> secrets;
    std::set<std::string> named;
    std::set<std::string> values;
    for (const auto* rows : {&context.environment, &context.collection, &context.globals}) {
        for (const auto& row : *rows) {
            // The same key can stand in several scopes. It is listed once, with the value that
            // lookup() gives for it, which need not be the value of the row at hand.
            if (named.contains(row.key) || !context.isSecret(row.key))
                continue;
            const auto found = context.lookup(row.key);
            if (!found || found->value.empty())
                continue;
            named.insert(row.key);
            values.insert(found->value);
            secrets.push_back({row.key, found->value});
        }
    }
    const auto hidden = [&](const std::string& value) {
        // A value that is also a secret variable's keeps its name.
        if (!value.empty() && values.insert(value).second)
            secrets.push_back({std::nullopt, value});
    };
    if (auth) {
        // An authorization field can itself refer to variables. The code holds the filled-in text,
        // so that is what the mask has to look for, not the field as typed.
        const auto resolved = [&](std::string_view key) { return context.resolve(auth->value(key)); };
        // An authorization whose kind isn't recognized is treated as noauth and adds no secrets.
        switch (auth->kind().value_or(TrevixKit::Auth::Kind::noauth)) {
        case TrevixKit::Auth::Kind::noauth:
            break;
        case TrevixKit::Auth::Kind::basic: {
            const std::string password = resolved("password");
            hidden(password);
            // Basic authorization joins name and password and encodes them, so the plain password
            // can't be found in the result: "user" and "pass" become "dXNlcjpwYXNz". The encoded
            // pair is therefore a secret of its own.
            if (!password.empty())
                hidden(KelvorPlatform::base64Encoded(resolved("username") + ":" + password));
            break;
        }
        case TrevixKit::Auth::Kind::bearer:
            hidden(resolved("token"));
            break;
        case TrevixKit::Auth::Kind::apikey:
            hidden(resolved("value"));
            break;
        }
    }
    // The panel is read by a person: the window's word for a hidden value.
    return TrevixKit::SecretMask(std::move(secrets), tr("[hidden]"));
}

Texts texts()
{
    // Filled by position: the order must follow the fields of Texts, and as all are strings, the
    // compiler won't notice a swap.
    return {tr("Code"), tr("Copy"), tr("Language")};
}

std::string note(bool secretsHidden)
{
    if (secretsHidden)
        return tr("Variables and auth are filled in; secret values are hidden here, and Copy copies them. Scripts don’t run.");
    return tr("Variables and auth are filled in; scripts don’t run.");
}

} // namespace KelvorTrevix::CodePanel
