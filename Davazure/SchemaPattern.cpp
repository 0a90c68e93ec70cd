#include <Davazure/SchemaPattern.h>

#include <unicode/uregex.h>
#include <unicode/utext.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace Davazure {

namespace {

// Match-engine steps: of the order of 100 ms on a current machine.
constexpr std::int32_t searchTimeLimit = 100;
// Bytes of backtracking memory a search may take.
constexpr std::int32_t searchStackLimit = 4 * 1024 * 1024;

// Compiled forms kept for the whole process; past this many, patterns are compiled for each caller.
constexpr std::size_t sharedLimit = 4096;
// Released matchers kept for the next caller, per pattern.
constexpr std::size_t spareLimit = 8;

struct ExpressionDeleter {
    void operator()(URegularExpression* expression) const { uregex_close(expression); }
};
using Expression = std::unique_ptr<URegularExpression, ExpressionDeleter>;

// A pattern compiled with its limits set; null when it doesn't compile.
Expression compiled(std::string_view pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    UText* text = utext_openUTF8(nullptr, pattern.data(), static_cast<int64_t>(pattern.size()), &status);
    if (U_FAILURE(status))
        return nullptr;
    UParseError error;
    Expression expression(uregex_openUText(text, 0, &error, &status));
    utext_close(text);
    if (U_FAILURE(status) || !expression)
        return nullptr;
    uregex_setTimeLimit(expression.get(), searchTimeLimit, &status);
    uregex_setStackLimit(expression.get(), searchStackLimit, &status);
    if (U_FAILURE(status))
        return nullptr;
    return expression;
}

} // namespace

// Originals are only ever cloned (under the lock), never matched; spares are clones no caller holds.
struct SchemaPattern::Shared {
    Expression original;   // null: doesn't compile
    std::vector<Expression> spares;
};

namespace {

struct SharedPatterns {
    std::mutex lock;
    std::unordered_map<std::string, SchemaPattern::Shared> patterns;   // never erased
};

SharedPatterns& sharedPatterns()
{
    static SharedPatterns* patterns = new SharedPatterns;   // never destroyed: used until exit
    return *patterns;
}

} // namespace

std::shared_ptr<SchemaPattern> SchemaPattern::compile(std::string_view pattern)
{
    auto& shared = sharedPatterns();
    {
        std::lock_guard guard(shared.lock);
        auto found = shared.patterns.find(std::string(pattern));
        if (found == shared.patterns.end() && shared.patterns.size() < sharedLimit)
            found = shared.patterns.emplace(std::string(pattern), Shared {compiled(pattern), {}}).first;
        if (found != shared.patterns.end()) {
            Shared& entry = found->second;
            if (!entry.original)
                return nullptr;
            if (!entry.spares.empty()) {
                Expression spare = std::move(entry.spares.back());
                entry.spares.pop_back();
                return std::shared_ptr<SchemaPattern>(new SchemaPattern(spare.release(), &entry));
            }
            UErrorCode status = U_ZERO_ERROR;
            Expression clone(uregex_clone(entry.original.get(), &status));
            // A clone is a new matcher: the limits are the matcher's, so they are set again.
            if (clone && U_SUCCESS(status)) {
                uregex_setTimeLimit(clone.get(), searchTimeLimit, &status);
                uregex_setStackLimit(clone.get(), searchStackLimit, &status);
            }
            if (U_FAILURE(status) || !clone)
                return nullptr;
            return std::shared_ptr<SchemaPattern>(new SchemaPattern(clone.release(), &entry));
        }
    }
    Expression own = compiled(pattern);
    if (!own)
        return nullptr;
    return std::shared_ptr<SchemaPattern>(new SchemaPattern(own.release(), nullptr));
}

SchemaPattern::~SchemaPattern()
{
    Expression expression(m_expression);
    if (!m_shared)
        return;
    // Every search leaves the matcher without a text, its limits set: ready for the next caller.
    auto& shared = sharedPatterns();
    std::lock_guard guard(shared.lock);
    if (m_shared->spares.size() < spareLimit)
        m_shared->spares.push_back(std::move(expression));
}

std::optional<bool> SchemaPattern::search(std::string_view text)
{
    UErrorCode status = U_ZERO_ERROR;
    // On the stack: a search per checked text would otherwise allocate one.
    UText storage = UTEXT_INITIALIZER;
    UText* utext = utext_openUTF8(&storage, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    uregex_setUText(m_expression, utext, &status);
    const UBool found = U_SUCCESS(status) ? uregex_find(m_expression, 0, &status) : false;
    // Leave no reference to the text behind.
    UErrorCode reset = U_ZERO_ERROR;
    uregex_setText(m_expression, u"", 0, &reset);
    utext_close(utext);
    if (U_FAILURE(status))
        return std::nullopt;
    return found != 0;
}

} // namespace Davazure
