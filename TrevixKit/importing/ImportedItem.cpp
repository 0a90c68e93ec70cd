#include <TrevixKit/importing/ImportedItem.h>

namespace TrevixKit {

const Collection* ImportedItem::collection() const
{
    if (const auto* file = std::get_if<CollectionFile>(&value))
        return &file->collection;
    if (const auto* openAPI = std::get_if<OpenAPI>(&value))
        return &openAPI->collection;
    return nullptr;
}

const std::vector<std::string>* ImportedItem::issues() const
{
    const auto* openAPI = std::get_if<OpenAPI>(&value);
    return openAPI ? &openAPI->issues : nullptr;
}

const VariableEnvironment* ImportedItem::environment() const
{
    const auto* environment = std::get_if<Environment>(&value);
    return environment ? &environment->environment : nullptr;
}

const Item* ImportedItem::request() const
{
    const auto* request = std::get_if<RequestItem>(&value);
    return request ? &request->item : nullptr;
}

} // namespace TrevixKit
