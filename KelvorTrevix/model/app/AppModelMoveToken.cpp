/*
 * Moves tokens and passwords written into an item over to secret variables, leaving references in
 * their place. The findings of an item set the order for everything else: values, names and old
 * values are lists matched to them by index, so they must be taken from the same state of the
 * collection. The queries serve to propose names and detect conflicts beforehand. The move itself
 * first rewrites the collection, then fills the environments (or the globals if there are none),
 * then brings an open tab in line, and last shows a notice.
 */
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/app/CollectionLookup.h>
#include <KelvorTrevix/model/git/GitModel.h>
#include <KelvorTrevix/model/git/TokenMove.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <platform/Translate.h>

#include <algorithm>

namespace KelvorTrevix {

using TrevixKit::Collection;
using TrevixKit::VariableEnvironment;
using TrevixKit::WrittenSecrets;
using Finding = TrevixKit::WrittenSecrets::Finding;

namespace {

// The id may be that of an item or of the collection itself. The result points into the given list
// and holds only until that list changes.
const Collection* holderOf(const std::vector<Collection>& collections, const std::string& itemID)
{
    for (const auto& collection : collections) {
        if (collection.id == itemID || collection.containsItem(itemID))
            return &collection;
    }
    return nullptr;
}

// The tab's content with its edits kept, except where it still holds the very value that
// moved: that place takes the reference too, or the tab would go on showing the secret and its
// next save would write it back. A value the user has since changed is left alone.
std::optional<TrevixKit::Item> movedInEdits(const ItemTab& tab, Collection collection, const std::vector<Finding>& findings,
                             const std::vector<std::string>& names, const std::vector<std::optional<std::string>>& moved,
                             const std::string& itemID)
{
    // Puts the tab's edits over the stored item. The collection came by value, so the model's own
    // isn't touched.
    collection.updateItem(itemID, [&](TrevixKit::Item& stored) { stored = tab.item(stored); });
    for (std::size_t index = 0; index < findings.size() && index < names.size() && index < moved.size(); ++index) {
        // Nothing was replaced in the stored item for this finding, so there is nothing to match
        // in the edits.
        if (!moved[index])
            continue;
        // The old value is learned only by replacing it, so each replacement is tried on a copy
        // and kept if the value matches. With "abc" moved, a tab still holding "abc" takes the
        // reference; one where the user typed "xyz" gives back "xyz" and the copy is dropped.
        Collection trial = collection;
        const auto found = TokenMove::replaceWrittenValues({findings[index]}, {names[index]}, itemID, trial);
        if (!found.empty() && found.front() == moved[index])
            collection = std::move(trial);
    }
    const TrevixKit::Item* edited = collection.item(itemID);
    return edited ? std::optional<TrevixKit::Item>(*edited) : std::nullopt;
}

} // namespace

std::vector<Finding> AppModel::tokenFindings(const std::string& itemID) const
{
    const Collection* collection = holderOf(collections.get(), itemID);
    if (!collection)
        return {};
    std::vector<Finding> found;
    for (auto& finding : WrittenSecrets::findings(*collection)) {
        // A finding without an item id belongs to the collection itself, so it answers to the
        // collection's id. Findings in items inside a folder aren't counted as the folder's.
        if (finding.itemID.value_or(collection->id) == itemID)
            found.push_back(std::move(finding));
    }
    return found;
}

// Reads the values by replacing them in a throwaway copy, with empty names, and keeping what the
// replacement reports as the old values. The result follows the order of tokenFindings.
std::vector<std::optional<std::string>> AppModel::tokenValues(const std::string& itemID) const
{
    const Collection* collection = holderOf(collections.get(), itemID);
    if (!collection)
        return {};
    Collection copy = *collection;
    const auto findings = tokenFindings(itemID);
    return TokenMove::replaceWrittenValues(findings, std::vector<std::string>(findings.size()), itemID, copy);
}

std::optional<VariableEnvironment> AppModel::tokenEnvironment(const std::optional<std::string>& id) const
{
    // Without environments the globals take the values, whatever id was asked for.
    if (environments->empty())
        return globals.get();
    if (!id)
        return std::nullopt;
    for (const auto& environment : environments.get()) {
        if (environment.id == *id)
            return environment;
    }
    return std::nullopt;
}

// Names the environment in which the variable already holds another value, which a move would
// touch. Nothing is given when there is no conflict or no receiving environment.
std::optional<std::string> AppModel::otherValueHolder(const std::string& name, const std::optional<std::string>& token,
                                                      const std::optional<std::string>& environmentID) const
{
    const auto receiving = tokenEnvironment(environmentID);
    if (!receiving)
        return std::nullopt;
    for (const auto& row : receiving->values) {
        if (row.key != name)
            continue;
        // An empty row is free to fill, and a row with the same value loses nothing. If the row
        // holds "abc", moving "abc" is no conflict, while moving "xyz" gives the environment's
        // name. The first row with the name decides.
        if (row.value.empty() || (token && *token == row.value))
            return std::nullopt;
        return receiving->name;
    }
    return std::nullopt;
}

bool AppModel::isVariableNameTaken(const std::string& name, const std::optional<std::string>& token,
                                   const std::optional<std::string>& environmentID) const
{
    // A name that already holds this very token in the receiving environment can be used again, so
    // it counts as free without a look at the other environments.
    if (token) {
        if (const auto receiving = tokenEnvironment(environmentID)) {
            const auto row = std::ranges::find(receiving->values, name, &TrevixKit::KeyValue::key);
            if (row != receiving->values.end() && row->value == *token)
                return false;
        }
    }
    // Rows without a value don't take a name.
    const auto holds = [&](const VariableEnvironment& environment) {
        return std::ranges::any_of(environment.values, [&](const auto& row) { return row.key == name && !row.value.empty(); });
    };
    if (environments->empty())
        return holds(globals.get());
    return std::ranges::any_of(environments.get(), holds);
}

std::vector<std::string> AppModel::suggestedTokenNames(const std::string& itemID, const std::optional<std::string>& environmentID) const
{
    const auto findings = tokenFindings(itemID);
    const auto values = tokenValues(itemID);
    std::set<std::string> used;
    std::vector<std::string> names;
    for (std::size_t index = 0; index < findings.size(); ++index) {
        const std::string base = TokenMove::baseName(findings[index].place, findings.size());
        const auto token = index < values.size() ? values[index] : std::nullopt;
        std::string candidate = base;
        // Counts up from 2 until the name is free: if "token" and "token_2" are taken, the result
        // is "token_3". Names given earlier in this list count as taken as well, so two findings
        // never share a suggestion.
        for (int counter = 2; used.contains(candidate) || isVariableNameTaken(candidate, token, environmentID); ++counter)
            candidate = base + "_" + std::to_string(counter);
        used.insert(candidate);
        names.push_back(candidate);
    }
    return names;
}

void AppModel::moveTokens(const std::string& itemID, std::vector<std::string> names, const std::optional<std::string>& requested)
{
    const Collection* holder = holderOf(collections.get(), itemID);
    if (!holder)
        return;
    // Copied, since the pointer to the holder can't be relied on once the collection has changed.
    const std::string collectionID = holder->id;
    const auto findings = tokenFindings(itemID);
    if (findings.empty())
        return;
    // From here on each finding needs exactly one name: surplus names are dropped, missing ones
    // filled in.
    if (names.size() > findings.size())
        names.resize(findings.size());
    if (names.size() < findings.size()) {
        for (const auto& suggestion : suggestedTokenNames(itemID, requested)) {
            if (names.size() == findings.size())
                break;
            // There are as many suggestions as findings, all different, so enough remain after
            // those already chosen are passed over. With two findings, the name "x" and the
            // suggestions "x" and "x_2", the list becomes "x", "x_2".
            if (std::ranges::find(names, suggestion) == names.end())
                names.push_back(suggestion);
        }
    }
    std::vector<std::optional<std::string>> old;
    changeCollection(collectionID, [&](Collection& collection) {
        old = TokenMove::replaceWrittenValues(findings, names, itemID, collection);
        // Tells whether at least one value was really replaced.
        return std::ranges::any_of(old, [](const auto& value) { return value.has_value(); });
    });
    std::vector<std::pair<std::string, std::string>> moved;
    for (std::size_t index = 0; index < names.size() && index < old.size(); ++index) {
        // Only values that were actually taken out of the collection go into variables.
        if (old[index])
            moved.emplace_back(names[index], *old[index]);
    }
    // An id that names no environment gives the values to the first one, so a moved value
    // always lands somewhere.
    std::optional<std::string> receiving = requested;
    if (!environments->empty()
        && (!receiving || std::ranges::none_of(environments.get(), [&](const auto& environment) { return environment.id == *receiving; })))
        receiving = environments->front().id;
    for (const auto& [name, value] : moved) {
        if (environments->empty()) {
            // No environments exist, so the globals are the one place for the value.
            changeEnvironment(globals->id, [&](VariableEnvironment& environment) {
                TokenMove::setSecretVariable(name, value, environment.values);
            });
            continue;
        }
        // The ids are gathered first because the loop below changes the environments, which must
        // not happen while iterating over them.
        std::vector<std::string> ids;
        for (const auto& environment : environments.get())
            ids.push_back(environment.id);
        for (const auto& id : ids) {
            changeEnvironment(id, [&](VariableEnvironment& environment) {
                // The variable is set in each environment, but only the receiving one is given the
                // value. The fallback above makes sure that an id is present here.
                TokenMove::setSecretVariable(name, id == *receiving ? std::optional<std::string>(value) : std::nullopt,
                                             environment.values);
            });
        }
    }
    for (const auto& tab : tabs.get()) {
        const auto item = tab.itemTab();
        if (!item || item->itemID().get() != itemID || item->collectionID().get() != collectionID)
            continue;
        if (const TrevixKit::Collection* collection = findCollection(*this, collectionID)) {
            if (const TrevixKit::Item* changed = collection->item(itemID)) {
                // An edited tab must keep its edits, so it gets them back with the moved values
                // replaced, and the stored item becomes what it is compared with. An unedited tab
                // simply takes the stored item.
                if (item->isDirty()) {
                    if (const auto edits = movedInEdits(*item, *collection, findings, names, old, itemID))
                        item->load(*edits);
                    item->markSaved(*changed);
                } else {
                    item->load(*changed);
                }
            }
        }
        // Only the first tab showing the item is updated.
        break;
    }
    if (moved.empty())
        return;
    git.get()->tokensMoved(itemID);
    std::string text;
    if (moved.size() == 1) {
        // The wording depends on the kind of finding: "password" is said only if all findings are
        // passwords of basic auth, otherwise "token".
        const bool passwords = std::ranges::all_of(findings, [](const Finding& finding) {
            const auto* auth = std::get_if<Finding::Auth>(&finding.place);
            return auth && auth->type == "basic" && auth->key == "password";
        });
        const std::string reference = shownName("{{" + moved.front().first + "}}");
        text = passwords ? KelvorPlatform::tr("The password is now in %1, a secret variable.", {reference})
                         : KelvorPlatform::tr("The token is now in %1, a secret variable.", {reference});
    } else {
        std::vector<std::string> references;
        for (const auto& pair : moved)
            references.push_back(shownName("{{" + pair.first + "}}"));
        text = KelvorPlatform::tr("The values are now in %1, secret variables.", {joinedList(references)});
    }
    git.get()->showNotice(text);
}

} // namespace KelvorTrevix
