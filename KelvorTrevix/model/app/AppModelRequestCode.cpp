#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <TrevixKit/execution/HTTPClient.h>
#include <TrevixKit/execution/RequestBuilder.h>
#include <TrevixKit/execution/VariableContext.h>
#include <platform/Translate.h>

namespace KelvorTrevix {

namespace {

struct CodeInput {
    const TrevixKit::Request& request;
    const TrevixKit::ProtocolProfileBehavior& behavior;
    const std::optional<std::string>& collectionID;
    const std::optional<std::string>& itemID;
};

// The parts of a request every snippet writes, as plain text. A generator escapes values for
// its language (a quote in a shell word becomes '\'' ), which can hide a secret from a search
// of the snippet alone; the parts themselves hold it as it is.
std::string writtenParts(const TrevixKit::ResolvedRequest& request)
{
    std::string text = request.url + "\n";
    for (const auto& header : TrevixKit::CodeGeneration::snippetHeaders(request, true))
        text += header.name + ": " + header.value + "\n";
    if (const auto* body = std::get_if<TrevixKit::ResolvedBody::Text>(&request.body.value)) {
        text += body->text + "\n";
    } else if (const auto* pairs = std::get_if<TrevixKit::ResolvedBody::URLEncoded>(&request.body.value)) {
        for (const auto& pair : pairs->pairs)
            text += pair.name + "=" + pair.value + "\n";
    } else if (const auto* form = std::get_if<TrevixKit::ResolvedBody::Multipart>(&request.body.value)) {
        for (const auto& part : form->parts)
            text += part.name + "=" + part.value + " " + part.filePath.value_or("") + "\n";
    } else if (const auto* file = std::get_if<TrevixKit::ResolvedBody::File>(&request.body.value)) {
        text += file->path + "\n";
    }
    return text;
}

} // namespace

// Both overloads resolve the way a send does, without its scripts: the collection's variable
// context, the auth in force after inheritance and the client settings.
static RequestCode codeOf(const AppModel& model, const CodeInput& input, TrevixKit::CodeGenerator target)
{
    TrevixKit::ResolvedRequest resolved;
    try {
        const auto auth = model.effectiveAuth(input.request.auth, input.collectionID, input.itemID).auth;
        const TrevixKit::VariableContext variables = model.variableContext(input.collectionID);
        // Code with a secret the keyring hasn't given would carry it empty, and look whole.
        if (const auto name = model.unreadSecret(input.request, auth, variables)) {
            model.readSecretsSoon();
            return {KelvorPlatform::tr("“%1” is a secret variable whose value couldn’t be read from your keyring, so the code "
                                       "can’t be written. Unlock your keyring, then try again.",
                                       {shownName(*name)}),
                    true, false};
        }
        resolved = TrevixKit::RequestBuilder::build(input.request, auth, input.behavior, variables, model.clientSettings());
    } catch (const std::exception& error) {
        return {TrevixKit::HTTPClient::message(error), true, false};
    }
    RequestCode code;
    code.text = TrevixKit::CodeGeneration::code(target, resolved);
    // The same mask that guards what AI apps read: the space's secret variables and the
    // credentials this request carries (auth headers, secret query items).
    const TrevixKit::SecretMask mask = model.borrowedAISpace().hideSecrets(resolved);
    code.holdsSecret = !mask.mask(code.text).hidden.empty() || !mask.mask(writtenParts(resolved)).hidden.empty();
    return code;
}

RequestCode AppModel::requestCode(const RequestTab& tab, TrevixKit::CodeGenerator target) const
{
    return codeOf(*this, {tab.request.get(), tab.behavior.get(), tab.collectionID().get(), tab.itemID().get()}, target);
}

std::optional<RequestCode> AppModel::requestCode(const std::string& collectionID, const std::string& itemID,
                                                 TrevixKit::CodeGenerator target) const
{
    for (const auto& collection : collections.get()) {
        if (collection.id != collectionID)
            continue;
        const TrevixKit::Item* item = collection.item(itemID);
        if (!item || !item->request)
            return std::nullopt;
        const std::optional<std::string> owner {collectionID};
        const std::optional<std::string> stored {itemID};
        return codeOf(*this, {*item->request, item->behavior, owner, stored}, target);
    }
    return std::nullopt;
}

} // namespace KelvorTrevix
