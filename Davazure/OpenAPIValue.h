#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Davazure {

class OrderedObject;
class OpenAPIValue;
class OpenAPIValueArena;
struct OpenAPIReadMember;
using OpenAPIArray = std::vector<OpenAPIValue>;

// Room for the objects and arrays one read builds, taken in large blocks: a container made in it
// costs no allocation of its own, and the room is given back whole once the last value made in
// it is gone, wherever that value went. One reader makes values in it at a time; the values
// may then be held, copied and dropped on any thread.
class OpenAPIValueRoom {
public:
    // Sized for a read of about that many bytes of text.
    explicit OpenAPIValueRoom(std::size_t expectedBytes);
    ~OpenAPIValueRoom();   // lets go of the reader's hold only
    OpenAPIValueRoom(const OpenAPIValueRoom&) = delete;
    OpenAPIValueRoom& operator=(const OpenAPIValueRoom&) = delete;

private:
    friend class OpenAPIValue;
    OpenAPIValueArena* m_arena;
};

// One value of an OpenAPI document: object (members in document order), array, string,
// number (kept as the text of the number, never converted while reading), bool or null.
//
// A value behaves as a plain value, but objects and arrays are shared between copies and
// copied only when a copy is changed (copy on write): a YAML alias or a schema reached by many
// references is held once however often it is used.
class OpenAPIValue {
public:
    // The case numbers take part in hashing.
    enum class Kind : std::uint8_t { object = 0, array = 1, string = 2, number = 3, boolean = 4, null = 5 };

    OpenAPIValue() noexcept : m_node(nullptr) {}   // null
    OpenAPIValue(const OpenAPIValue& other);
    OpenAPIValue(OpenAPIValue&& other) noexcept;
    OpenAPIValue& operator=(const OpenAPIValue& other);
    OpenAPIValue& operator=(OpenAPIValue&& other) noexcept;
    ~OpenAPIValue();

    [[nodiscard]] static OpenAPIValue null() { return {}; }
    [[nodiscard]] static OpenAPIValue boolean(bool);
    [[nodiscard]] static OpenAPIValue string(std::string);
    [[nodiscard]] static OpenAPIValue number(std::string text);   // the text must have number syntax
    // The same with the text copied in place, for readers that hold it elsewhere.
    [[nodiscard]] static OpenAPIValue copiedString(std::string_view text) { return OpenAPIValue(Kind::string, text); }
    [[nodiscard]] static OpenAPIValue copiedNumber(std::string_view text) { return OpenAPIValue(Kind::number, text); }
    [[nodiscard]] static OpenAPIValue object(OrderedObject);
    [[nodiscard]] static OpenAPIValue array(OpenAPIArray);
    // The same made in a read's room. The values are moved from; a repeated key keeps its first
    // position and takes the later value.
    [[nodiscard]] static OpenAPIValue object(OpenAPIValueRoom& room, std::span<OpenAPIReadMember> members);
    [[nodiscard]] static OpenAPIValue array(OpenAPIValueRoom& room, OpenAPIArray elements);

    Kind kind() const { return m_kind; }
    bool isObject() const { return m_kind == Kind::object; }
    bool isArray() const { return m_kind == Kind::array; }
    bool isString() const { return m_kind == Kind::string; }
    bool isNumber() const { return m_kind == Kind::number; }
    bool isBool() const { return m_kind == Kind::boolean; }
    bool isNull() const { return m_kind == Kind::null; }

    // The member with that key when this is an object; nullptr otherwise.
    const OpenAPIValue* value(std::string_view key) const;
    // The payload when the value has that case; nullptr / nothing otherwise.
    const OrderedObject* objectValue() const;
    const OpenAPIArray* arrayValue() const;
    const std::string* stringValue() const;
    const std::string* numberText() const;
    std::optional<bool> boolValue() const;
    // A number's text read as a double (decimal notation, C locale); nothing when it doesn't read.
    std::optional<double> doubleValue() const;
    // A number that is a 64-bit integer, or a whole double below 9e15 in magnitude.
    std::optional<std::int64_t> intValue() const;

    // JSON Pointer (RFC 6901) walk; "" is the value itself.
    const OpenAPIValue* valueAtPointer(std::string_view pointer) const;

    std::string jsonText(bool pretty) const;
    void writeJSON(std::string& into, bool pretty, int indent) const;

    // Writable access; copies the shared payload first when another value still uses it.
    OrderedObject& mutableObject();   // the value must be an object
    OpenAPIArray& mutableArray();     // the value must be an array

    bool operator==(const OpenAPIValue&) const;
    std::size_t hash() const;

    // True when both are containers that use one and the same storage.
    bool sharesStorageWith(const OpenAPIValue&) const;

private:
    // The payload of an object or array, shared by the values that hold it and counted by them;
    // the object and array forms are defined with the value's code.
    struct Node {
        std::atomic<std::size_t> references{1};
    };
    struct ObjectNode;
    struct ArrayNode;

    OpenAPIValue(Kind textKind, std::string_view text) : m_kind(textKind), m_text(text) {}
    bool holdsText() const { return m_kind == Kind::string || m_kind == Kind::number; }
    void release() noexcept;
    static void destroy(Kind kind, Node* node) noexcept;
    OrderedObject& members() const;
    OpenAPIArray& elements() const;

    Kind m_kind = Kind::null;
    bool m_bool = false;
    // One of the two by the kind: the text of a string or number; the payload of an object or
    // array (nullptr for the other kinds).
    union {
        std::string m_text;
        Node* m_node;
    };
};

// A member of an object being read, waiting for the object to close: its key's text stays where
// the reader keeps it until the object takes a copy.
struct OpenAPIReadMember {
    std::string_view key;
    OpenAPIValue value;
};

// The members of an object in document order, with a key index. A key set again keeps its
// first position and takes the new value.
class OrderedObject {
public:
    struct Entry {
        std::string key;
        OpenAPIValue value;
        bool operator==(const Entry&) const = default;
    };

    OrderedObject() = default;
    // A repeated key keeps its first position and takes the later value.
    explicit OrderedObject(std::vector<std::pair<std::string, OpenAPIValue>> pairs);
    OrderedObject(const OrderedObject& other);
    OrderedObject(OrderedObject&& other) noexcept;
    OrderedObject& operator=(const OrderedObject& other);
    OrderedObject& operator=(OrderedObject&& other) noexcept;
    ~OrderedObject();

    const OpenAPIValue* value(std::string_view key) const;
    // Sets or replaces the member; nothing removes it.
    void setValue(std::optional<OpenAPIValue> value, std::string_view key);
    // The same for a member that is set, taking the key's text.
    void setMember(std::string key, OpenAPIValue value);
    std::vector<std::string> keys() const;

    std::span<const Entry> entries() const { return {m_entries, m_size}; }
    const Entry* begin() const { return m_entries; }
    const Entry* end() const { return m_entries + m_size; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    void reserve(std::size_t count);

    bool operator==(const OrderedObject& other) const;
    std::size_t hash() const;

private:
    friend class OpenAPIValue;
    static constexpr std::size_t indexThreshold = 8;   // smaller objects are scanned
    static constexpr std::uint32_t emptySlot = 0xFFFFFFFF;

    std::optional<std::size_t> find(std::string_view key) const;
    void rebuildIndex();
    void indexInsert(std::size_t position);
    // Sizes the index for that many members, when it takes one.
    void prepareIndex(std::size_t count);
    // Sets the member, moving the key in; appended when new.
    void put(std::string&& key, OpenAPIValue&& value);
    // Moves the entries to heap room for `capacity` of them.
    void moveTo(std::size_t capacity);
    // Ends the entries and gives their room back.
    void clearStorage() noexcept;

    // The entries in document order: heap room of m_capacity entries, or room in m_arena, which
    // this object then holds a count of.
    Entry* m_entries = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    OpenAPIValueArena* m_arena = nullptr;
    std::vector<std::uint32_t> m_slots;   // open addressing over positions in m_entries
};

// The JSON Pointer text that names the tokens, each escaped.
std::string jsonPointer(std::span<const std::string> tokens);

// Copies and ends of values are the hot part of reading and walking a document: kept inline.
inline OpenAPIValue::OpenAPIValue(const OpenAPIValue& other) : m_kind(other.m_kind), m_bool(other.m_bool)
{
    if (holdsText()) {
        new (&m_text) std::string(other.m_text);
    } else {
        m_node = other.m_node;
        if (m_node)
            m_node->references.fetch_add(1, std::memory_order_relaxed);
    }
}

inline OpenAPIValue::OpenAPIValue(OpenAPIValue&& other) noexcept : m_kind(other.m_kind), m_bool(other.m_bool)
{
    if (holdsText()) {
        new (&m_text) std::string(std::move(other.m_text));
        other.m_text.~basic_string();
    } else {
        m_node = other.m_node;
    }
    // What was moved from is null.
    other.m_node = nullptr;
    other.m_kind = Kind::null;
    other.m_bool = false;
}

inline OpenAPIValue& OpenAPIValue::operator=(const OpenAPIValue& other)
{
    if (this != &other)
        *this = OpenAPIValue(other);
    return *this;
}

inline OpenAPIValue& OpenAPIValue::operator=(OpenAPIValue&& other) noexcept
{
    if (this != &other) {
        // Taken first: the other may live inside this value's own payload.
        OpenAPIValue taken(std::move(other));
        this->~OpenAPIValue();
        new (this) OpenAPIValue(std::move(taken));
    }
    return *this;
}

inline OpenAPIValue::~OpenAPIValue()
{
    if (holdsText())
        m_text.~basic_string();
    else if (m_node)
        release();
}

inline void OpenAPIValue::release() noexcept
{
    // The only holder needs no atomic step: nobody else can count the node up again.
    if (m_node->references.load(std::memory_order_acquire) == 1 || m_node->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        destroy(m_kind, m_node);
}

} // namespace Davazure

template<> struct std::hash<Davazure::OpenAPIValue> {
    std::size_t operator()(const Davazure::OpenAPIValue& value) const noexcept { return value.hash(); }
};
template<> struct std::hash<Davazure::OrderedObject> {
    std::size_t operator()(const Davazure::OrderedObject& object) const noexcept { return object.hash(); }
};
