#include <Davazure/SchemaPattern.h>

#include <unicode/uregex.h>
#include <unicode/ustring.h>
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
// Released matchers kept process-wide for the next caller, per pattern.
constexpr std::size_t spareLimit = 8;
// Released matchers a thread keeps for itself: per pattern, and in all.
constexpr std::size_t localSpareLimit = 2;
constexpr std::size_t localTotalLimit = 256;
// Texts of at most this many bytes are searched as UTF-16 in the matcher's own buffer (ICU
// searches a text held in one piece much faster than one it reads through a UTF-8 UText).
constexpr std::int32_t shortText = 256;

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

// A matcher with the buffer its short texts are searched in: the expression points into that
// buffer (or at an empty literal) between searches, so it never refers to a caller's text, and
// the buffer lives exactly as long as the expression.
struct SchemaPattern::Matcher {
    explicit Matcher(Expression made) : expression(std::move(made)) {}
    Expression expression;
    UChar text[shortText];
};

// Originals are only ever cloned (under the lock), never matched; spares are matchers no caller holds.
struct SchemaPattern::Shared {
    std::string_view key;   // the pattern text: the shared map's own key, kept until exit
    Expression original;    // null: doesn't compile
    std::vector<std::unique_ptr<Matcher>> spares;
};

namespace {

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

struct SharedPatterns {
    std::mutex lock;
    std::unordered_map<std::string, SchemaPattern::Shared, TextHash, std::equal_to<>> patterns;   // never erased
};

SharedPatterns& sharedPatterns()
{
    static SharedPatterns* patterns = new SharedPatterns;   // never destroyed: used until exit
    return *patterns;
}

// A thread's own released matchers, taken again without the process-wide lock.
struct LocalPatterns {
    struct Entry {
        SchemaPattern::Shared* shared;
        std::vector<std::unique_ptr<SchemaPattern::Matcher>> spares;
    };
    ~LocalPatterns();
    // By the shared entries' keys, which stay until exit.
    std::unordered_map<std::string_view, Entry> entries;
    std::size_t spareCount = 0;
};

thread_local bool localPatternsGone = false;

LocalPatterns::~LocalPatterns()
{
    localPatternsGone = true;
}

// Null once the thread's own list has ended (a matcher released while the thread exits goes
// back process-wide).
LocalPatterns* localPatterns()
{
    if (localPatternsGone)
        return nullptr;
    thread_local LocalPatterns patterns;
    return &patterns;
}

std::unique_ptr<SchemaPattern::Matcher> cloned(const Expression& original)
{
    UErrorCode status = U_ZERO_ERROR;
    Expression clone(uregex_clone(original.get(), &status));
    // A clone is a new matcher: the limits are the matcher's, so they are set again.
    if (clone && U_SUCCESS(status)) {
        uregex_setTimeLimit(clone.get(), searchTimeLimit, &status);
        uregex_setStackLimit(clone.get(), searchStackLimit, &status);
    }
    if (U_FAILURE(status) || !clone)
        return nullptr;
    return std::make_unique<SchemaPattern::Matcher>(std::move(clone));
}

} // namespace

SchemaPattern::SchemaPattern(std::unique_ptr<Matcher> matcher, Shared* shared) : m_matcher(std::move(matcher)), m_shared(shared) {}

std::unique_ptr<SchemaPattern> SchemaPattern::compile(std::string_view pattern)
{
    LocalPatterns* local = localPatterns();
    if (local) {
        const auto found = local->entries.find(pattern);
        if (found != local->entries.end()) {
            auto& entry = found->second;
            if (!entry.shared->original)
                return nullptr;
            if (!entry.spares.empty()) {
                auto spare = std::move(entry.spares.back());
                entry.spares.pop_back();
                --local->spareCount;
                return std::unique_ptr<SchemaPattern>(new SchemaPattern(std::move(spare), entry.shared));
            }
        }
    }
    auto& shared = sharedPatterns();
    Shared* entry = nullptr;
    std::unique_ptr<Matcher> matcher;
    {
        std::lock_guard guard(shared.lock);
        auto found = shared.patterns.find(pattern);
        if (found == shared.patterns.end() && shared.patterns.size() < sharedLimit) {
            found = shared.patterns.emplace(std::string(pattern), Shared {{}, compiled(pattern), {}}).first;
            found->second.key = found->first;
        }
        if (found != shared.patterns.end()) {
            entry = &found->second;
            if (entry->original && !entry->spares.empty()) {
                matcher = std::move(entry->spares.back());
                entry->spares.pop_back();
            } else if (entry->original) {
                matcher = cloned(entry->original);
                if (!matcher)
                    return nullptr;
            }
        }
    }
    if (entry) {
        if (local)
            local->entries.try_emplace(entry->key, LocalPatterns::Entry{entry, {}});
        if (!matcher)
            return nullptr;
        return std::unique_ptr<SchemaPattern>(new SchemaPattern(std::move(matcher), entry));
    }
    Expression own = compiled(pattern);
    if (!own)
        return nullptr;
    return std::unique_ptr<SchemaPattern>(new SchemaPattern(std::make_unique<Matcher>(std::move(own)), nullptr));
}

SchemaPattern::~SchemaPattern()
{
    if (!m_shared)
        return;
    // Every search leaves the matcher on its own buffer or an empty text, its limits set: ready
    // for the next caller.
    if (LocalPatterns* local = localPatterns(); local && local->spareCount < localTotalLimit) {
        const auto found = local->entries.find(m_shared->key);
        if (found != local->entries.end() && found->second.spares.size() < localSpareLimit) {
            found->second.spares.push_back(std::move(m_matcher));
            ++local->spareCount;
            return;
        }
    }
    auto& shared = sharedPatterns();
    std::lock_guard guard(shared.lock);
    if (m_shared->spares.size() < spareLimit)
        m_shared->spares.push_back(std::move(m_matcher));
}

std::optional<bool> SchemaPattern::search(std::string_view text)
{
    URegularExpression* expression = m_matcher->expression.get();
    UErrorCode status = U_ZERO_ERROR;
    if (text.size() <= static_cast<std::size_t>(shortText)) {
        std::int32_t length = 0;
        bool ascii = true;
        for (char c : text) {
            ascii = ascii && static_cast<unsigned char>(c) < 0x80;
            m_matcher->text[length++] = static_cast<UChar>(static_cast<unsigned char>(c));
        }
        // Fails on ill-formed UTF-8, which the UText below reads as the other searches always have.
        if (!ascii)
            u_strFromUTF8(m_matcher->text, shortText, &length, text.data(), static_cast<std::int32_t>(text.size()), &status);
        if (U_SUCCESS(status)) {
            uregex_setText(expression, m_matcher->text, length, &status);
            // Setting the text started the matcher afresh (time spent included): the first find
            // searches from the start.
            const UBool found = U_SUCCESS(status) ? uregex_findNext(expression, &status) : false;
            if (U_FAILURE(status))
                return std::nullopt;
            return found != 0;
        }
        status = U_ZERO_ERROR;
    }
    // On the stack: a search per checked text would otherwise allocate one.
    UText storage = UTEXT_INITIALIZER;
    UText* utext = utext_openUTF8(&storage, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    uregex_setUText(expression, utext, &status);
    const UBool found = U_SUCCESS(status) ? uregex_findNext(expression, &status) : false;
    // Leave no reference to the caller's text behind.
    UErrorCode reset = U_ZERO_ERROR;
    uregex_setText(expression, u"", 0, &reset);
    utext_close(utext);
    if (U_FAILURE(status))
        return std::nullopt;
    return found != 0;
}

// MARK: Anchored patterns

namespace {

using CharacterSet = std::bitset<128>;

constexpr std::uint32_t unbounded = 0xFFFFFFFF;
// Larger counts are left to ICU.
constexpr std::uint32_t largestCount = 1000;

bool isAlphanumeric(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isPunctuation(char c)
{
    return c > ' ' && c < 0x7F && !isAlphanumeric(c);
}

CharacterSet digits()
{
    CharacterSet set;
    for (char c = '0'; c <= '9'; ++c)
        set.set(static_cast<std::size_t>(c));
    return set;
}

// Reads a count of at most largestCount at `at`.
std::optional<std::uint32_t> count(std::string_view pattern, std::size_t& at)
{
    const std::size_t start = at;
    std::uint32_t value = 0;
    while (at < pattern.size() && pattern[at] >= '0' && pattern[at] <= '9') {
        value = value * 10 + static_cast<std::uint32_t>(pattern[at] - '0');
        if (value > largestCount)
            return std::nullopt;
        ++at;
    }
    if (at == start)
        return std::nullopt;
    return value;
}

// A bracketed set from just after "[" to just after "]": characters, ranges of letters or digits,
// \d and escaped punctuation; "-" only first or last. Nothing for anything else (negation,
// nested sets, properties, operators).
std::optional<CharacterSet> bracketSet(std::string_view pattern, std::size_t& at)
{
    CharacterSet set;
    const std::size_t first = at;
    while (at < pattern.size() && pattern[at] != ']') {
        const char c = pattern[at];
        if (c == '\\') {
            if (at + 1 >= pattern.size())
                return std::nullopt;
            const char escaped = pattern[at + 1];
            if (escaped == 'd')
                set |= digits();
            else if (isPunctuation(escaped))
                set.set(static_cast<std::size_t>(escaped));
            else
                return std::nullopt;
            at += 2;
            continue;
        }
        if (c == '-') {
            const bool edge = at == first || (at + 1 < pattern.size() && pattern[at + 1] == ']');
            if (!edge)
                return std::nullopt;
            set.set('-');
            ++at;
            continue;
        }
        const bool plain = isAlphanumeric(c) || c == '_' || c == '.' || c == '+' || c == '@' || c == '/' || c == ',';
        if (!plain)
            return std::nullopt;
        if (at + 2 < pattern.size() && pattern[at + 1] == '-' && pattern[at + 2] != ']') {
            const char last = pattern[at + 2];
            const auto kind = [](char x) { return x >= '0' && x <= '9' ? 1 : x >= 'a' && x <= 'z' ? 2 : x >= 'A' && x <= 'Z' ? 3 : 0; };
            if (kind(c) == 0 || kind(c) != kind(last) || last < c)
                return std::nullopt;
            for (char x = c; x <= last; ++x)
                set.set(static_cast<std::size_t>(x));
            at += 3;
            continue;
        }
        set.set(static_cast<std::size_t>(c));
        ++at;
    }
    if (at >= pattern.size() || set.none())
        return std::nullopt;
    ++at;   // the "]"
    return set;
}

} // namespace

std::optional<AnchoredPattern> AnchoredPattern::parse(std::string_view pattern)
{
    if (pattern.size() < 2 || pattern.front() != '^' || pattern.back() != '$')
        return std::nullopt;
    AnchoredPattern result;
    const std::string_view body = pattern.substr(1, pattern.size() - 2);
    std::size_t at = 0;
    while (at < body.size()) {
        Item item;
        const char c = body[at];
        if (c == '[') {
            ++at;
            const auto set = bracketSet(body, at);
            if (!set)
                return std::nullopt;
            item.set = *set;
        } else if (c == '\\') {
            // A trailing backslash would escape the closing "$".
            if (at + 1 >= body.size())
                return std::nullopt;
            const char escaped = body[at + 1];
            if (escaped == 'd')
                item.set = digits();
            else if (isPunctuation(escaped))
                item.set.set(static_cast<std::size_t>(escaped));
            else
                return std::nullopt;
            at += 2;
        } else if (isAlphanumeric(c) || c == '-' || c == '_' || c == '@' || c == ':' || c == '/' || c == ',' || c == '=') {
            item.set.set(static_cast<std::size_t>(c));
            ++at;
        } else {
            return std::nullopt;
        }
        if (at < body.size()) {
            switch (body[at]) {
            case '*': item.least = 0; item.most = unbounded; ++at; break;
            case '+': item.least = 1; item.most = unbounded; ++at; break;
            case '?': item.least = 0; item.most = 1; ++at; break;
            case '{': {
                ++at;
                const auto least = count(body, at);
                if (!least || at >= body.size())
                    return std::nullopt;
                item.least = *least;
                item.most = *least;
                if (body[at] == ',') {
                    ++at;
                    item.most = unbounded;
                    if (at < body.size() && body[at] != '}') {
                        const auto most = count(body, at);
                        if (!most || *most < *least)
                            return std::nullopt;
                        item.most = *most;
                    }
                }
                if (at >= body.size() || body[at] != '}')
                    return std::nullopt;
                ++at;
                break;
            }
            default: break;
            }
            // Lazy and possessive counts, and counts of counts, are ICU's.
            if (at < body.size() && (body[at] == '*' || body[at] == '+' || body[at] == '?' || body[at] == '{'))
                return std::nullopt;
        }
        if (item.most == 0)
            return std::nullopt;
        result.m_items.push_back(item);
    }
    // Forced counts: what a variable count's set takes, nothing after it could have taken (up to
    // the first item that must take a character; the line ends "$" allows are in no set).
    for (std::size_t i = 0; i < result.m_items.size(); ++i) {
        const Item& item = result.m_items[i];
        if (item.least == item.most)
            continue;
        for (std::size_t j = i + 1; j < result.m_items.size(); ++j) {
            if ((item.set & result.m_items[j].set).any())
                return std::nullopt;
            if (result.m_items[j].least > 0)
                break;
        }
    }
    return result;
}

std::optional<bool> AnchoredPattern::search(std::string_view text) const
{
    if (text.size() > longestText)
        return std::nullopt;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return std::nullopt;
    }
    std::size_t at = 0;
    for (const Item& item : m_items) {
        std::uint32_t taken = 0;
        while (taken < item.most && at < text.size() && item.set.test(static_cast<unsigned char>(text[at]))) {
            ++taken;
            ++at;
        }
        if (taken < item.least)
            return false;
    }
    // "$" also matches before one line end that closes the text.
    const std::string_view rest = text.substr(at);
    return rest.empty() || rest == "\n" || rest == "\r" || rest == "\r\n" || rest == "\v" || rest == "\f";
}

} // namespace Davazure
