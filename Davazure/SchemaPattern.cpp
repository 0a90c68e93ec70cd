#include <Davazure/SchemaPattern.h>

#include <unicode/uregex.h>
#include <unicode/utext.h>

#include <cstdint>

namespace Davazure {

namespace {

// Match-engine steps: of the order of 100 ms on a current machine.
constexpr std::int32_t searchTimeLimit = 100;
// Bytes of backtracking memory a search may take.
constexpr std::int32_t searchStackLimit = 4 * 1024 * 1024;

} // namespace

std::shared_ptr<SchemaPattern> SchemaPattern::compile(std::string_view pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    UText* text = utext_openUTF8(nullptr, pattern.data(), static_cast<int64_t>(pattern.size()), &status);
    if (U_FAILURE(status))
        return nullptr;
    UParseError error;
    URegularExpression* expression = uregex_openUText(text, 0, &error, &status);
    utext_close(text);
    if (U_FAILURE(status) || !expression) {
        if (expression)
            uregex_close(expression);
        return nullptr;
    }
    uregex_setTimeLimit(expression, searchTimeLimit, &status);
    uregex_setStackLimit(expression, searchStackLimit, &status);
    if (U_FAILURE(status)) {
        uregex_close(expression);
        return nullptr;
    }
    return std::shared_ptr<SchemaPattern>(new SchemaPattern(expression));
}

SchemaPattern::~SchemaPattern()
{
    uregex_close(m_expression);
}

std::optional<bool> SchemaPattern::search(std::string_view text)
{
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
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
