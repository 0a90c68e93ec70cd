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
    // are kept process-wide (a bounded number of them) and each caller gets its own matcher, so
    // a pattern is compiled once however many requests check it. Any thread.
    static std::shared_ptr<SchemaPattern> compile(std::string_view pattern);
    ~SchemaPattern();
    SchemaPattern(const SchemaPattern&) = delete;
    SchemaPattern& operator=(const SchemaPattern&) = delete;

    // Whether the expression occurs anywhere in the text; nothing when the search ran out of its
    // time or memory.
    std::optional<bool> search(std::string_view text);

private:
    explicit SchemaPattern(URegularExpression* expression) : m_expression(expression) {}
    URegularExpression* m_expression;
};

} // namespace Davazure
