/*
 * Turns $ref texts into places (a file index and a JSON pointer) and walks chains of them to their
 * end. target does the text work for a single reference; follow calls it in a loop, looks up the
 * value there and goes on while that value holds a text $ref. Ends are kept in m_outcomes so that
 * later walks on the same resolver can stop early, and failures go through addIssue. The static
 * resolve and resolveSchema make a resolver for one call, so that memory ends with the call.
 */
#include <Davazure/ReferenceResolver.h>

#include <Davazure/DocumentBuilder.h>
#include <Davazure/FileLoader.h>
#include <platform/PercentEncoding.h>
#include <platform/Translate.h>

#include <unordered_set>

namespace Davazure {

using KelvorPlatform::tr;

// Splits the reference at the first '#', then tries the same file, the schema IDs and the file
// index, in that order. With "pets.yaml#/a~1b" the file part is "pets.yaml" and the fragment
// "/a~1b": percent escapes are decoded here, while "~1" stays in the pointer.
std::optional<OpenAPIPlace> ReferenceResolver::target(std::string_view reference, std::int64_t from,
                                                      const std::vector<OpenAPIFile>& files, const OpenAPIFileIndex& fileIndex,
                                                      const OpenAPISchemaIDs* schemaIDs)
{
    const auto hash = reference.find('#');
    const auto filePart = reference.substr(0, hash);
    const auto rawFragment = hash == std::string_view::npos ? std::string_view() : reference.substr(hash + 1);
    auto fragment = KelvorPlatform::percentDecoded(rawFragment).value_or(std::string(rawFragment));
    // An empty fragment names the whole file and "/..." is a pointer; a plain name such as "#Pet"
    // is neither and is refused.
    if (!fragment.empty() && fragment.front() != '/')
        return std::nullopt;
    if (filePart.empty())
        return OpenAPIPlace{from, std::move(fragment)};
    // A schema's own "$id" names it, whatever file path the text looks like.
    if (schemaIDs) {
        // The fragment counts from the schema that has the ID: for one at
        // "/components/schemas/Pet", "/properties/id" gives
        // "/components/schemas/Pet/properties/id".
        if (const auto found = schemaIDs->find(std::string(filePart)); found != schemaIDs->end())
            return OpenAPIPlace{found->second.file, found->second.pointer + fragment};
    }
    if (from < 0 || static_cast<std::size_t>(from) >= files.size())
        return std::nullopt;
    const auto where = FileLoader::location(filePart, files[static_cast<std::size_t>(from)].url);
    if (where.kind != FileLoader::Location::Kind::local)
        return std::nullopt;
    const auto found = fileIndex.find(FileLoader::canonicalPath(where.url));
    if (found == fileIndex.end())
        return std::nullopt;
    return OpenAPIPlace{found->second, std::move(fragment)};
}

std::optional<ReferenceResolver::Target> ReferenceResolver::follow(const OpenAPIValue& value, std::int64_t file, OpenAPIPointer pointer)
{
    // Most values are no reference: their own target, with nothing to walk or remember.
    if (const auto* first = value.value("$ref"); !first || !first->isString())
        return Target{value, OpenAPIPlace{file, std::move(pointer)}};

    // The places passed, each with its reference. Every place past the first holds the file's
    // own value (the first may be the caller's), so where it leads is kept for later calls.
    struct Step {
        OpenAPIPlace place;
        std::string reference;
    };
    std::vector<Step> steps;
    // Short chains are searched in steps; a long one gets an index of its places.
    constexpr std::size_t indexedFrom = 16;
    std::unordered_map<OpenAPIPlace, std::size_t> visited;
    const auto visitedAt = [&](const OpenAPIPlace& place) -> std::optional<std::size_t> {
        if (steps.size() <= indexedFrom) {
            for (std::size_t i = 0; i < steps.size(); ++i) {
                if (steps[i].place == place)
                    return i;
            }
            return std::nullopt;
        }
        const auto seen = visited.find(place);
        return seen == visited.end() ? std::nullopt : std::optional<std::size_t>(seen->second);
    };
    std::optional<std::size_t> loopStart;
    bool usesKnownEnds = true;
    Target current{value, OpenAPIPlace{file, std::move(pointer)}};
    Outcome outcome;
    // Blames the reference last pushed, so it must run while current is still the value that holds
    // it, before current moves on to the target.
    auto fail = [&](std::string message) {
        outcome.failure = Failure{current.place, tr(message, {steps.back().reference})};
    };
    while (true) {
        const auto* reference = current.value.value("$ref");
        if (!reference || !reference->isString()) {
            outcome.target = std::move(current);
            break;
        }
        // The step goes in before the lookup, so that a value referring to itself is found as a
        // loop with loopStart 0.
        steps.push_back(Step{current.place, *reference->stringValue()});
        // Up to 16 steps the list itself is searched. The 17th push fills the map with all 17
        // places and later pushes add their own, so nothing is missed at the switch.
        if (steps.size() == indexedFrom + 1) {
            for (std::size_t i = 0; i < steps.size(); ++i)
                visited.emplace(steps[i].place, i);
        } else if (steps.size() > indexedFrom + 1) {
            visited.emplace(steps.back().place, steps.size() - 1);
        }
        // A relative path counts from the file that holds this reference, which after a step may
        // not be the file the walk began in.
        auto place = target(steps.back().reference, current.place.file, m_files, m_fileIndex, m_schemaIDs);
        if (!place) {
            fail(KT_TR_NOOP("the reference %1 can't be followed"));
            break;
        }
        if (const auto seen = visitedAt(*place)) {
            loopStart = *seen;
            fail(KT_TR_NOOP("the reference %1 leads round in a loop"));
            break;
        }
        if (const auto known = m_outcomes.find(*place); usesKnownEnds && known != m_outcomes.end()) {
            // A loop through the first place is reported where this walk closes it: walk on.
            if (known->second.loop && known->second.loop->contains(steps.front().place)) {
                usesKnownEnds = false;
            } else {
                outcome = known->second;
                break;
            }
        }
        const auto* found = m_files[static_cast<std::size_t>(place->file)].value.valueAtPointer(place->pointer);
        if (!found) {
            fail(KT_TR_NOOP("the reference %1 points to nothing"));
            break;
        }
        current = Target{*found, std::move(*place)};
    }

    if (loopStart && *loopStart > 0) {
        // The places before the loop end where this walk did; each place on it ends at the
        // reference that comes back to it, as a walk starting there would find.
        auto loop = std::make_shared<std::unordered_set<OpenAPIPlace>>();
        for (std::size_t i = *loopStart; i < steps.size(); ++i)
            loop->insert(steps[i].place);
        outcome.loop = loop;
        // For A to B to C to D and back to B, loopStart is 1 and the loop holds B, C and D. B
        // keeps this walk's failure, at D; C gets the failure at B and D the one at C, where walks
        // from them would close the loop.
        for (std::size_t i = 1; i < steps.size(); ++i) {
            Outcome here = outcome;
            if (i > *loopStart)
                here.failure = Failure{steps[i - 1].place, tr("the reference %1 leads round in a loop", {steps[i - 1].reference})};
            m_outcomes.emplace(steps[i].place, std::move(here));
        }
    } else if (!loopStart) {
        // Without a loop of its own the walk has one end for all its steps, also when that end
        // came from m_outcomes. A loop closing at step 0 is kept by neither branch, since the
        // first value may not be the file's.
        for (std::size_t i = 1; i < steps.size(); ++i)
            m_outcomes.emplace(steps[i].place, outcome);
    }

    if (outcome.failure) {
        addIssue(outcome.failure->place.file, outcome.failure->place.pointer, outcome.failure->message);
        return std::nullopt;
    }
    return std::move(outcome.target);
}

void ReferenceResolver::addIssue(std::int64_t file, std::string pointer, std::string message)
{
    // An index outside the files still gives an issue, just without a url.
    std::optional<std::filesystem::path> url;
    if (file >= 0 && static_cast<std::size_t>(file) < m_files.size())
        url = m_files[static_cast<std::size_t>(file)].url;
    m_issues.add(OpenAPIIssue{std::move(url), std::move(pointer), std::move(message)});
}

std::optional<ReferenceResolver::Target> ReferenceResolver::resolve(const OpenAPIDocument& document, const OpenAPIValue& value,
                                                                    std::int64_t file, OpenAPIPointer pointer)
{
    ReferenceResolver resolver(document.files, document.fileIndex, &document.schemaIDs);
    return resolver.follow(value, file, std::move(pointer));
}

std::optional<OpenAPISchema> ReferenceResolver::resolveSchema(const OpenAPIDocument& document, const OpenAPISchema& schema)
{
    auto target = resolve(document, schema.value, schema.place.file, schema.place.pointer);
    if (!target)
        return std::nullopt;
    if (document.version != "2.0")
        return OpenAPISchema{std::move(target->value), std::move(target->place)};
    std::optional<OpenAPIValue> nullable;
    // Following the reference replaces the whole object, so a mark beside the $ref would be lost
    // if it weren't picked up here. "x-nullable" is taken before "nullable" when both are there.
    if (schema.value.value("$ref")) {
        if (const auto* mark = schema.value.value("x-nullable"))
            nullable = *mark;
        else if (const auto* plain = schema.value.value("nullable"))
            nullable = *plain;
    }
    return OpenAPISchema{DocumentBuilder::upgradeSwaggerSchema(target->value, nullable), std::move(target->place)};
}

} // namespace Davazure
