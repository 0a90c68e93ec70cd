#pragma once
#include <Davazure/FollowedSchemas.h>
#include <Davazure/OpenAPIDocument.h>
#include <Davazure/OpenAPISampleOptions.h>
#include <Davazure/SampleRandom.h>
#include <Davazure/TextPieces.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Davazure {

// Makes an example value for a schema of a read document: fixed (the same input always gives the
// same value, nothing drawn) or random (every choice drawn from the caller's source). Never fails:
// what can't be built becomes null, {} or []. One builder per call; the document is only read, so
// calls may run at once on different threads.
class SampleBuilder {
public:
    [[nodiscard]] static OpenAPIValue sample(const OpenAPISchema& schema, const OpenAPIDocument& document,
                                             const OpenAPISampleOptions& options);
    [[nodiscard]] static OpenAPIValue sample(const OpenAPISchema& schema, const OpenAPIDocument& document,
                                             const OpenAPISampleOptions& options, SampleRandom& random);

    // One keyword of a gathered shape, with the place of the schema object that holds it.
    struct Keyword {
        OpenAPIValue value;
        OpenAPIPlace parent;
        std::string key;
        OpenAPIPlace place() const;
        OpenAPISchema schema() const { return OpenAPISchema{value, place()}; }
    };

    // The gathered view of a list of schemas across $ref, allOf and one chosen oneOf/anyOf alternative.
    struct Shape {
        std::unordered_map<std::string, Keyword> keywords;                    // the first of a name wins
        std::vector<std::pair<std::string, std::vector<OpenAPISchema>>> properties;   // in order first met
        std::unordered_set<std::string> required;
        std::unordered_set<OpenAPIPlace> visited;
        std::unordered_set<OpenAPIPlace> own;
        std::optional<OpenAPIPlace> named;
        std::optional<OpenAPIPlace> chosen;

        const OpenAPIValue* keywordValue(std::string_view key) const;
        std::optional<std::int64_t> intKeyword(std::string_view key) const;
        std::optional<double> numberKeyword(std::string_view key) const;
        bool has(std::string_view key) const { return keywordValue(key) != nullptr; }
    };

    struct Person {
        std::string first;
        std::string last;
        std::string email;
        std::string username;
    };
    struct PersonFrame {
        bool looksLikePerson = false;
        bool hasLastName = false;
        std::optional<Person> person;
    };

    struct Bounds {
        std::optional<double> minimum;
        bool minimumExclusive = false;
        std::optional<double> maximum;
        bool maximumExclusive = false;
    };

    // Fixed values per format; none for a format outside the table.
    static std::optional<std::string> fixedFormatValue(std::string_view format);
    // Filled with "x" up to minLength (at most 10,000 characters), then cut to maxLength.
    static std::string fitLength(std::string text, std::optional<std::int64_t> minLength, std::optional<std::int64_t> maxLength);
    static Bounds bounds(const Shape& shape);

private:
    enum class Outcome : std::uint8_t { value, omitted, none };
    struct Result {
        Outcome outcome;
        OpenAPIValue value;
    };

    SampleBuilder(const OpenAPIDocument& document, const OpenAPISampleOptions& options, SampleRandom* random);
    OpenAPIValue top(const OpenAPISchema& schema);

    // Core.
    Result value(const std::vector<OpenAPISchema>& schemas, const std::string* name, std::int64_t depth, const std::string* text);
    std::optional<OpenAPISchema> follow(const OpenAPISchema& schema);
    std::vector<std::string> types(const Shape& shape) const;
    static std::optional<OpenAPIValue> valueFromText(const std::string& text, const std::string* type);
    std::optional<std::string> randomElement(const std::vector<std::string_view>& list);

    // Shapes.
    Shape shape(const std::vector<OpenAPISchema>& schemas);
    void collect(const OpenAPISchema& schema, Shape& into, int depth, bool own);
    void merge(const OpenAPIValue& object, const OpenAPIPlace& place, Shape& into, int depth);
    std::optional<std::size_t> chooseAlternative(const std::vector<OpenAPISchema>& alternatives, const std::unordered_set<OpenAPIPlace>& visited);

    // Objects and arrays.
    OpenAPIValue object(const Shape& shape, std::int64_t depth);
    OpenAPIValue array(const Shape& shape, std::int64_t depth);
    std::unordered_map<std::string, std::string> pathValues(const Shape& shape) const;
    OpenAPIValue placeholder(const std::vector<OpenAPISchema>& schemas);
    std::optional<std::string> discriminatorValue(const Shape& shape, const Keyword& discriminator);
    std::optional<std::vector<OpenAPIValue>> enumValues(const std::vector<OpenAPISchema>& schemas);

    // Strings and numbers.
    std::string stringValue(const Shape& shape, const std::string* name);
    std::string integerValue(const Shape& shape);
    std::string numberValue(const Shape& shape);
    std::string randomFormatValue(const std::string* format, const std::string* name);
    std::string randomDate();
    std::string randomTime();
    std::string randomUUID();

    // Persons and names.
    PersonFrame personFrame(const Shape& shape) const;
    Person randomPerson();
    Person currentPerson();
    std::optional<std::string> valueByName(std::string_view name);
    std::string loremText(std::int64_t words, bool period);
    std::string loremWord();

    const OpenAPIDocument& m_document;
    const OpenAPISampleOptions& m_options;
    SampleRandom* m_random;   // null in fixed mode
    std::int64_t m_count = 0;
    std::unordered_set<OpenAPIPlace> m_path;
    std::vector<PersonFrame> m_people;
};

// Days since 1970-01-01 to a proleptic Gregorian (year, month, day).
struct CivilDate {
    std::int64_t year;
    int month;
    int day;
    bool operator==(const CivilDate&) const = default;
};
CivilDate civilDate(std::int64_t days);

// A property name reduced to ASCII lower-case letters and digits: "First_Name" -> "firstname".
std::string normalizedKey(std::string_view name);

} // namespace Davazure
