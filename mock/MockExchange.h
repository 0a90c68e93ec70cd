#pragma once
#include <Davazure/OpenAPIValue.h>
#include <Davazure/OpenAPIViolation.h>
#include <platform/Bytes.h>
#include <platform/Error.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The mock server's words for one HTTP exchange and for the reasons behind each answer. Plain
// values: any thread may hold a copy.
namespace TrevixMock {

using KelvorPlatform::Bytes;

// One header line; the name keeps its letter case.
struct MockHeader {
    std::string name;
    std::string value;
    bool operator==(const MockHeader&) const = default;
};

// The value of the first header whose name equals `name` ignoring ASCII letter case.
std::optional<std::string> firstHeaderValue(const std::vector<MockHeader>& headers, std::string_view name);
// Every such value, in header order.
std::vector<std::string> allHeaderValues(const std::vector<MockHeader>& headers, std::string_view name);
// Whole-name comparison ignoring ASCII letter case.
bool sameHeaderName(std::string_view a, std::string_view b);

// A request as the listener read it.
struct MockRequest {
    std::string method;                // as received
    std::string target;                // exactly as in the request line
    std::vector<MockHeader> headers;   // in received order, repeated names kept
    Bytes body;

    std::optional<std::string> header(std::string_view name) const { return firstHeaderValue(headers, name); }
    std::vector<std::string> headerValues(std::string_view name) const { return allHeaderValues(headers, name); }
};

class MockAnswerCodingError final : public KelvorPlatform::Error {
public:
    explicit MockAnswerCodingError(std::string message) : m_message(std::move(message)) {}
    std::string description() const override { return m_message; }

private:
    std::string m_message;
};

// One answer an operation can give: a response of the document and where its body comes from.
struct MockAnswer {
    class Body {
    public:
        enum class Kind : std::uint8_t { example, schema, none };
        // With a name: the named example; without: the media type's own example.
        [[nodiscard]] static Body example(std::optional<std::string> name = std::nullopt) { return {Kind::example, std::move(name)}; }
        [[nodiscard]] static Body schema() { return {Kind::schema, std::nullopt}; }
        [[nodiscard]] static Body none() { return {Kind::none, std::nullopt}; }

        Kind kind() const { return m_kind; }
        const std::optional<std::string>& exampleName() const { return m_name; }
        bool operator==(const Body&) const = default;
        std::size_t hash() const;

        // {"example": {"_0": name}}, {"example": {}}, {"schema": {}}, {"none": {}}.
        Davazure::OpenAPIValue encode() const;
        // Throws MockAnswerCodingError.
        static Body decode(const Davazure::OpenAPIValue&);

    private:
        Body(Kind kind, std::optional<std::string> name) : m_kind(kind), m_name(std::move(name)) {}
        Kind m_kind = Kind::none;
        std::optional<std::string> m_name;
    };

    std::string status;   // the response's key as the document writes it: "200", "2XX", "default"
    Body body = Body::none();

    bool operator==(const MockAnswer&) const = default;
    std::size_t hash() const;
    // {"status": …, "body": …}; reading ignores unknown members and takes any member order.
    Davazure::OpenAPIValue encode() const;
    static MockAnswer decode(const Davazure::OpenAPIValue&);   // throws MockAnswerCodingError
};

// The user's switches for a running mock.
struct MockSettings {
    bool dynamic = false;                       // schema samples get new values on every call
    std::map<std::string, MockAnswer> forced;   // by operation key
    bool checkRequests = false;
};

// One qualification of an answer.
struct MockNote {
    struct StatusNotInFile {
        std::int64_t code;
        std::optional<std::string> stoodIn;
        bool operator==(const StatusNotInFile&) const = default;
    };
    struct ExampleNotInFile {
        std::string name;
        std::vector<std::string> available;
        bool operator==(const ExampleNotInFile&) const = default;
    };
    struct ForcedAnswerGone {
        MockAnswer answer;
        bool operator==(const ForcedAnswerGone&) const = default;
    };
    struct ExternalExampleSkipped {
        std::string name;
        bool operator==(const ExternalExampleSkipped&) const = default;
    };
    struct HeadAsGet {
        bool operator==(const HeadAsGet&) const = default;
    };
    struct NoSuccessResponse {
        bool operator==(const NoSuccessResponse&) const = default;
    };
    using Value = std::variant<StatusNotInFile, ExampleNotInFile, ForcedAnswerGone, ExternalExampleSkipped, HeadAsGet, NoSuccessResponse>;

    Value value;

    template<class T>
    const T* as() const { return std::get_if<T>(&value); }
    template<class T>
    bool is() const { return std::holds_alternative<T>(value); }
    bool operator==(const MockNote&) const = default;
};

// The details of a normal answer.
struct MockAnswered {
    enum class Choice : std::uint8_t { forced, requested, automatic };

    std::string operation;   // the operation label
    Choice choice = Choice::automatic;
    MockAnswer answer;
    bool dynamic = false;
    std::vector<MockNote> notes;

    template<class T>
    bool hasNote() const
    {
        for (const auto& note : notes)
            if (note.is<T>())
                return true;
        return false;
    }
    bool operator==(const MockAnswered&) const = default;
};

// Why the mock answered a request as it did.
struct MockOutcome {
    struct MethodNotAllowed {
        std::vector<std::string> allowed;
        bool operator==(const MethodNotAllowed&) const = default;
    };
    struct Unauthorized {
        std::string operation;
        bool fromFile = false;
        bool operator==(const Unauthorized&) const = default;
    };
    struct NotAcceptable {
        std::string operation;
        std::vector<std::string> available;
        bool operator==(const NotAcceptable&) const = default;
    };
    struct InvalidRequest {
        std::string operation;
        std::vector<Davazure::OpenAPIViolation> violations;
        bool operator==(const InvalidRequest&) const = default;
    };
    struct TooLarge {
        std::int64_t limit;
        bool operator==(const TooLarge&) const = default;
    };
    struct Preflight {
        bool operator==(const Preflight&) const = default;
    };
    struct NoOperation {
        bool operator==(const NoOperation&) const = default;
    };
    using Value = std::variant<MethodNotAllowed, Unauthorized, NotAcceptable, InvalidRequest, MockAnswered, TooLarge, Preflight, NoOperation>;

    Value value = NoOperation{};

    template<class T>
    const T* as() const { return std::get_if<T>(&value); }
    template<class T>
    bool is() const { return std::holds_alternative<T>(value); }
    bool operator==(const MockOutcome&) const = default;
};

// The answer the responder built for one request.
struct MockResponse {
    int status = 200;
    std::vector<MockHeader> headers;   // in sending order; a name may repeat
    Bytes body;
    MockOutcome outcome;
    std::optional<std::string> operation;   // the operation key of the operation that answered

    std::optional<std::string> header(std::string_view name) const { return firstHeaderValue(headers, name); }
};

inline Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }
inline std::string_view textOf(const Bytes& bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

} // namespace TrevixMock

template<> struct std::hash<TrevixMock::MockHeader> {
    std::size_t operator()(const TrevixMock::MockHeader& header) const noexcept;
};
template<> struct std::hash<TrevixMock::MockAnswer::Body> {
    std::size_t operator()(const TrevixMock::MockAnswer::Body& body) const noexcept { return body.hash(); }
};
template<> struct std::hash<TrevixMock::MockAnswer> {
    std::size_t operator()(const TrevixMock::MockAnswer& answer) const noexcept { return answer.hash(); }
};
