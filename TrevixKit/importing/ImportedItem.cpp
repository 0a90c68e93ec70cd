/*
 * Reads and renames the one payload an import result holds. The accessors look into the same
 * variant and give a pointer into it, or null when another case is stored, so a pointer is good
 * only while the item lives and its value is not replaced. Renaming picks the list of used names
 * that fits the stored case and lets freeName find the first open one.
 */
#include <TrevixKit/importing/ImportedItem.h>

#include <platform/Text.h>

#include <algorithm>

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

std::string ImportedItem::freeName(const std::string& name, const std::vector<std::string>& taken)
{
    const auto isTaken = [&](const std::string& candidate) {
        return std::ranges::any_of(taken, [&](const std::string& used) { return KelvorPlatform::textEqual(used, candidate); });
    };
    std::string candidate = name;
    // Each candidate is built from the original name, not the previous candidate: with "Pets" and
    // "Pets 2" taken the result is "Pets 3", not "Pets 2 3".
    for (long number = 2; isTaken(candidate); ++number)
        candidate = name + " " + std::to_string(number);
    return candidate;
}

void ImportedItem::nameApart(const std::vector<std::string>& collectionNames, const std::vector<std::string>& environmentNames)
{
    if (auto* file = std::get_if<CollectionFile>(&value))
        file->collection.name = freeName(file->collection.name, collectionNames);
    else if (auto* openAPI = std::get_if<OpenAPI>(&value))
        openAPI->collection.name = freeName(openAPI->collection.name, collectionNames);
    else if (auto* found = std::get_if<Environment>(&value))
        found->environment.name = freeName(found->environment.name, environmentNames);
}

} // namespace TrevixKit
