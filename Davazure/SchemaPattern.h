#pragma once
#include <memory>
#include <optional>
#include <string_view>

struct URegularExpression;

namespace Davazure {

// One regular expression of a schema ("pattern", "patternProperties" names) in ICU syntax,
// searched unanchored. The patterns come from the document and the texts from any client, so
// every search runs under a time and a backtracking-memory limit. Not thread-safe: one owner.
class SchemaPattern {
public:
    // The compiled expression, or nothing when the text isn't a valid expression. Compiled forms
    // are kept process-wide (a bounded number of them) and each caller gets a matcher of its own,
    // so a pattern is compiled once however many requests check it; a released matcher is kept
    // for the next caller on the same thread (then process-wide, a few per pattern) rather than
    // cloned again. Any thread.
    static std::unique_ptr<SchemaPattern> compile(std::string_view pattern);
    ~SchemaPattern();
    SchemaPattern(const SchemaPattern&) = delete;
    SchemaPattern& operator=(const SchemaPattern&) = delete;

    // Whether the expression occurs anywhere in the text; nothing when the search ran out of its
    // time or memory.
    std::optional<bool> search(std::string_view text);

    struct Shared;
    struct Matcher;

private:
    SchemaPattern(std::unique_ptr<Matcher> matcher, Shared* shared);
    std::unique_ptr<Matcher> m_matcher;
    Shared* m_shared;   // where the matcher goes back to; null for one compiled for this caller alone
};

} // namespace Davazure
