#include <KelvorTrevix/model/AppModel.h>
#include <TrevixKit/execution/HTTPClient.h>
#include <TrevixKit/execution/RequestBuilder.h>

namespace KelvorTrevix {

namespace {

struct CodeInput {
    const TrevixKit::Request& request;
    const TrevixKit::ProtocolProfileBehavior& behavior;
    const std::optional<std::string>& collectionID;
    const std::optional<std::string>& itemID;
};

} // namespace

// Both overloads resolve the way a send does, without its scripts: the collection's variable
// context, the auth in force after inheritance and the client settings.
static RequestCode codeOf(const AppModel& model, const CodeInput& input, TrevixKit::CodeGenerator target)
{
    TrevixKit::ResolvedRequest resolved;
    try {
        const auto auth = model.effectiveAuth(input.request.auth, input.collectionID, input.itemID).auth;
        resolved = TrevixKit::RequestBuilder::build(input.request, auth, input.behavior, model.variableContext(input.collectionID),
                                                    model.clientSettings());
    } catch (const std::exception& error) {
        return {TrevixKit::HTTPClient::message(error), true, false};
    }
    RequestCode code;
    code.text = TrevixKit::CodeGeneration::code(target, resolved);
    // The same mask that guards what AI apps read: the space's secret variables and the
    // credentials this request carries (auth headers, secret query items).
    code.holdsSecret = !model.borrowedAISpace().hideSecrets(resolved).mask(code.text).hidden.empty();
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
