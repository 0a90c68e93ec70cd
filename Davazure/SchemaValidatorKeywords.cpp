// The keywords of numbers, strings and arrays.
#include <Davazure/SchemaValidator.h>

#include <Davazure/FormatChecks.h>
#include <Davazure/JSONStrings.h>
#include <Davazure/ValueTexts.h>
#include <platform/NumberText.h>
#include <platform/Text.h>

#include <cmath>
#include <unordered_map>

namespace Davazure {

// Compiles each pattern text at most once per validator. A null entry in m_patterns stands for a
// pattern that can't be used, whether compile returned nothing or a search gave up, so it is not
// tried again and every later call returns nothing.
std::optional<bool> SchemaValidator::patternFound(const std::string& pattern, std::string_view text)
{
    auto found = m_patterns.find(std::string_view(pattern));
    // The key is a view of the caller's string, not a copy, so the entry dangles if that string
    // dies before the validator. A failed compile is stored too, as null.
    if (found == m_patterns.end())
        found = m_patterns.emplace(std::string_view(pattern), SchemaPattern::compile(pattern)).first;
    if (!found->second)
        return std::nullopt;
    const auto result = found->second->search(text);
    // Only the compiled pattern is dropped. The key stays, since checkString looks for it to
    // decide whether to skip its own anchored matcher.
    if (!result)
        found->second.reset();   // out of time or memory: from now on it counts as not compiling
    return result;
}

// Applies each numeric keyword independently, so one number can collect several violations. A
// value without a double form is left alone, with no report.
void SchemaValidator::checkNumber(const OpenAPIValue& value, const SchemaNode& node, const Path& at, Violations& into)
{
    const auto parsed = value.doubleValue();
    if (!parsed)
        return;
    // Messages quote this text, while the comparisons use the double v. The dereference relies on
    // a value that has a double form also having a number text.
    const std::string& number = *value.numberText();
    const Keywords& schema = node.keywords();
    const double v = *parsed;
    using KelvorPlatform::numberText;
    // Compares with true explicitly: a keyword that is absent, false or not a boolean counts as
    // not set.
    const auto isTrue = [&](Keywords::Name keyword) {
        const auto* value = schema[keyword];
        return value && value->boolValue() == true;
    };
    if (const auto bound = node.number(Keywords::minimum)) {
        // In 3.0 the boolean exclusiveMinimum only sharpens minimum and does nothing without it.
        // With minimum 5 and the flag true, 5 is reported under exclusiveMinimum; without the
        // flag, 5 < 5 is false and it passes.
        if (m_is30 && isTrue(Keywords::exclusiveMinimum)) {
            if (v <= *bound)
                report("exclusiveMinimum", at, into, [&] { return "must be more than " + numberText(*bound) + ", got " + number; });
        } else if (v < *bound) {
            report("minimum", at, into, [&] { return "must be at least " + numberText(*bound) + ", got " + number; });
        }
    }
    if (const auto bound = node.number(Keywords::maximum)) {
        if (m_is30 && isTrue(Keywords::exclusiveMaximum)) {
            if (v >= *bound)
                report("exclusiveMaximum", at, into, [&] { return "must be less than " + numberText(*bound) + ", got " + number; });
        } else if (v > *bound) {
            report("maximum", at, into, [&] { return "must be at most " + numberText(*bound) + ", got " + number; });
        }
    }
    // The numeric form is a bound of its own and needs no minimum beside it. With minimum 1 and
    // exclusiveMinimum 3, the value 0 breaks both and gives two reports.
    if (const auto bound = node.number(Keywords::exclusiveMinimum); bound && v <= *bound)
        report("exclusiveMinimum", at, into, [&] { return "must be more than " + numberText(*bound) + ", got " + number; });
    if (const auto bound = node.number(Keywords::exclusiveMaximum); bound && v >= *bound)
        report("exclusiveMaximum", at, into, [&] { return "must be less than " + numberText(*bound) + ", got " + number; });
    // A divisor of zero or below is ignored, which also keeps the division from dividing by zero.
    if (const auto m = node.number(Keywords::multipleOf); m && *m > 0) {
        const double q = v / *m;
        // A huge value over a tiny divisor can overflow to infinity, where the distance to the
        // nearest whole number means nothing, so nothing is reported.
        if (std::isfinite(q)) {
            const double r = std::fabs(q - std::round(q));
            // Binary fractions rarely divide exactly, so the quotient may miss a whole number
            // slightly. 0.3 / 0.1 gives 2.9999999999999996: r is about 4e-16, within 3e-9, and it
            // passes. 0.35 / 0.1 gives about 3.5: r is about 0.5 and it fails. Below 1 the
            // tolerance stops shrinking with the quotient and stays at 1e-9.
            const bool fails = std::fabs(q) >= 1 ? r > std::fabs(q) * 1e-9 : r > 1e-9;
            if (fails)
                report("multipleOf", at, into, [&] { return "must be a multiple of " + numberText(*m) + ", got " + number; });
        }
    }
    if (const auto* format = schema[Keywords::format]; format && format->isString() && isIntegerText(number)) {
        if (*format->stringValue() == "int32" && (v < -2147483648.0 || v > 2147483647.0))
            report("format", at, into, [&] { return "must fit in 32 bits (int32), got " + number; });
        else if (*format->stringValue() == "int64" && (v < -9223372036854775808.0 || v >= 9223372036854775808.0))
            report("format", at, into, [&] { return "must fit in 64 bits (int64), got " + number; });
    }
}

void SchemaValidator::checkString(const std::string& text, const SchemaNode& node, const Path& at, Violations& into)
{
    const Keywords& schema = node.keywords();
    const bool lengthKeywords = schema[Keywords::minLength] || schema[Keywords::maxLength];
    // Counting walks the text, so it is done only when a length keyword is present. The 0 used
    // otherwise is never compared, as both checks below need their keyword.
    const auto length = lengthKeywords ? static_cast<std::int64_t>(KelvorPlatform::scalarCount(text)) : 0;
    if (const auto k = node.integer(Keywords::minLength); k && length < *k)
        report("minLength", at, into, [&] { return "must be at least " + countText(*k, "character") + ", got " + std::to_string(length); });
    if (const auto k = node.integer(Keywords::maxLength); k && length > *k)
        report("maxLength", at, into, [&] { return "must be at most " + countText(*k, "character") + ", got " + std::to_string(length); });
    if (const auto* pattern = schema[Keywords::pattern]; pattern && pattern->isString()) {
        // A pattern whose search ran out of its limits here once stays ICU's (it counts as not compiling).
        const auto* anchored = node.anchoredPattern();
        // patternFound is reached for an anchored pattern only after its own search gave no
        // answer, so a key in m_patterns marks that earlier failure and saves repeating it for
        // each further text.
        const bool givenUp = anchored && !m_patterns.empty() && m_patterns.contains(std::string_view(*pattern->stringValue()));
        auto found = anchored && !givenUp ? anchored->search(text) : std::nullopt;
        if (!found)
            found = patternFound(*pattern->stringValue(), text);
        // An empty optional is not equal to false, so a pattern that gave no answer from either
        // matcher reports nothing. Writing !found here would change that.
        if (found == false)
            report("pattern", at, into, [&] { return "must match the pattern " + *pattern->stringValue() + ", got " + quotedText(text); });
    }
    if (const auto* format = schema[Keywords::format]; format && format->isString()) {
        if (const auto problem = formatProblem(text, *format->stringValue()))
            report("format", at, into, [&] { return "must be " + *problem + ", got " + quotedText(text); });
    }
}

// Checks the size and uniqueness of the whole array first, then steps into the items, and counts
// the items that fit "contains" last.
void SchemaValidator::checkArray(const OpenAPIArray& items, const SchemaNode& schema, const Path& at, Violations& into)
{
    const Keywords& object = schema.keywords();
    const auto n = static_cast<std::int64_t>(items.size());
    if (const auto k = schema.integer(Keywords::minItems); k && n < *k)
        report("minItems", at, into, [&] { return "must have at least " + countText(*k, "item") + ", got " + std::to_string(n); });
    if (const auto k = schema.integer(Keywords::maxItems); k && n > *k)
        report("maxItems", at, into, [&] { return "must have at most " + countText(*k, "item") + ", got " + std::to_string(n); });
    if (const auto* unique = object[Keywords::uniqueItems]; unique && unique->boolValue() == true) {
        // The first item equal to an earlier one, with the first of those.
        std::optional<std::pair<std::size_t, std::size_t>> repeated;
        // At 16 items this takes at most 120 comparisons. Both branches must name the same pair:
        // for a, b, b, a that is [1] and [2], because the scan stops at the first item that
        // repeats an earlier one.
        if (items.size() <= 16) {
            // Few items: compared pairwise, without a table.
            std::vector<std::string> keys;
            keys.reserve(items.size());
            for (std::size_t i = 0; i < items.size() && !repeated; ++i) {
                keys.push_back(itemKey(items[i]));
                for (std::size_t j = 0; j < i; ++j) {
                    if (KelvorPlatform::textEqual(keys[j], keys[i])) {
                        repeated.emplace(j, i);
                        break;
                    }
                }
            }
        } else {
            std::unordered_map<std::string, std::size_t, KelvorPlatform::TextHash, KelvorPlatform::TextEqualTo> seen;
            for (std::size_t i = 0; i < items.size(); ++i) {
                // When the key is already there, emplace leaves the stored index alone, so
                // found->second is the earliest position of that item.
                const auto [found, inserted] = seen.emplace(itemKey(items[i]), i);
                if (!inserted) {
                    repeated.emplace(found->second, i);
                    break;
                }
            }
        }
        if (repeated) {
            report("uniqueItems", at, into, [&] {
                return "must not repeat items: [" + std::to_string(repeated->first) + "] and [" + std::to_string(repeated->second)
                    + "] are the same";
            });
        }
    }

    using Link = SchemaNode::Link;
    // The schemas by position (prefixItems, or items as an array) and the one for the rest.
    std::optional<Link> prefix;
    std::size_t prefixSize = 0;
    // An array in prefixItems wins over an array in items. With two prefixItems schemas and a
    // single items schema, a four-item array has items 0 and 1 checked by position and 2 and 3
    // against items. When items is itself the array, later items are not checked.
    if (const auto* prefixItems = object[Keywords::prefixItems]; prefixItems && prefixItems->isArray()) {
        prefix = Link::prefixItems;
        prefixSize = prefixItems->arrayValue()->size();
    } else if (const auto* itemList = object[Keywords::items]; itemList && itemList->isArray()) {
        prefix = Link::items;
        prefixSize = itemList->arrayValue()->size();
    }
    const SchemaNode* rest = nullptr;
    if (const auto* restItems = object[Keywords::items]; restItems && !restItems->isArray())
        rest = link(schema, Link::items, 0);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (full(into))
            return;
        // Links to the parent path by pointer, so it is valid only while this frame and the
        // caller's path live.
        const Path itemPath{&at, {}, i, Path::Step::index};
        if (prefix && i < prefixSize)
            stepFresh(items[i], *link(schema, *prefix, i), itemPath, into);
        else if (rest)
            stepFresh(items[i], *rest, itemPath, into);
    }

    if (!object[Keywords::contains])
        return;
    const SchemaNode& containsSchema = *link(schema, Link::contains, 0);
    std::int64_t fitting = 0;
    // Items that don't fit are no error in themselves, so their violations go to a throwaway list
    // and are only counted; an empty list means the item fits.
    const Quiet quiet(*this);
    for (const auto& item : items) {
        Violations fresh;
        stepFresh(item, containsSchema, at, fresh);
        if (fresh.empty())
            ++fitting;
    }
    // Must come before the reports below, or they would be placeholders too. It restores the
    // earlier state rather than clearing it, so an array checked inside a quiet check stays quiet.
    quiet.end();
    // Without minContains one fitting item is required; with 0 this check can't fail, and only
    // maxContains still limits the count.
    const auto minimum = schema.integer(Keywords::minContains).value_or(1);
    if (fitting < minimum)
        report("contains", at, into, [&] {
            return "must have at least " + countText(minimum, "item") + " that fit «contains», got " + std::to_string(fitting);
        });
    if (const auto k = schema.integer(Keywords::maxContains); k && fitting > *k)
        report("maxContains", at, into, [&] {
            return "must have at most " + countText(*k, "item") + " that fit «contains», got " + std::to_string(fitting);
        });
}

} // namespace Davazure
