#include <Davazure/OpenAPIValue.h>

#include <platform/NumberText.h>

#include <Davazure/JSONStrings.h>
#include <platform/BracketedList.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <memory>
#include <new>

namespace Davazure {

namespace {

std::size_t mix(std::size_t seed, std::size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

std::size_t textHash(std::string_view text)
{
    return std::hash<std::string_view>{}(text);
}

// Each "~" followed by the digit becomes the substitute, left to right.
std::string unescapedPointerToken(std::string_view token, char digit, char substitute)
{
    std::string text;
    text.reserve(token.size());
    for (std::size_t i = 0; i < token.size(); ++i) {
        if (token[i] == '~' && i + 1 < token.size() && token[i + 1] == digit) {
            text.push_back(substitute);
            ++i;
        } else {
            text.push_back(token[i]);
        }
    }
    return text;
}

} // namespace

// MARK: Rooms

// Blocks of room for the containers of one read, counted: the reader holds a count, and each
// container node and each entry list made in it another. The first block lies in the same
// allocation as the arena itself.
//
// While the reader holds the room its hold is worth `readerHold`, and the counts it hands out
// are only tallied (no atomic step per container); letting go of the room gives back the hold
// less that tally. Values released meanwhile cannot bring the count to zero early.
class OpenAPIValueArena {
public:
    static OpenAPIValueArena* make(std::size_t firstBlock)
    {
        firstBlock = (firstBlock + alignment - 1) & ~(alignment - 1);
        constexpr std::size_t arenaSize = (sizeof(OpenAPIValueArena) + alignment - 1) & ~(alignment - 1);
        void* memory = ::operator new(arenaSize + firstBlock);
        return new (memory) OpenAPIValueArena(static_cast<char*>(memory) + arenaSize, firstBlock);
    }
    OpenAPIValueArena(const OpenAPIValueArena&) = delete;
    OpenAPIValueArena& operator=(const OpenAPIValueArena&) = delete;

    // Only the reader that holds the room calls this.
    void* allocate(std::size_t size)
    {
        size = (size + alignment - 1) & ~(alignment - 1);
        if (size > m_left)
            newBlock(size);
        void* at = m_free;
        m_free += size;
        m_left -= size;
        return at;
    }

    // A count for a container made by the reader; only the reader that holds the room calls this.
    void retainByReader() noexcept { ++m_readerTally; }
    // The reader lets go of the room.
    void releaseReader() noexcept { release(readerHold - m_readerTally); }

    void release(std::size_t counts = 1) noexcept
    {
        // A last holder needs no atomic step: nobody else can count the room up again.
        if (m_count.load(std::memory_order_acquire) == counts || m_count.fetch_sub(counts, std::memory_order_acq_rel) == counts)
            destroy();
    }

private:
    static constexpr std::size_t alignment = alignof(std::max_align_t);
    static constexpr std::size_t largestBlock = std::size_t(1) << 20;
    static constexpr std::size_t readerHold = std::size_t(1) << 62;
    struct Block {
        Block* next;
    };
    static constexpr std::size_t headerSize = (sizeof(Block) + alignment - 1) & ~(alignment - 1);

    OpenAPIValueArena(char* firstBlock, std::size_t size) : m_free(firstBlock), m_left(size), m_nextBlock(size * 2) {}

    void destroy() noexcept
    {
        while (m_blocks) {
            Block* next = m_blocks->next;
            ::operator delete(m_blocks);
            m_blocks = next;
        }
        this->~OpenAPIValueArena();
        ::operator delete(static_cast<void*>(this));
    }

    void newBlock(std::size_t size)
    {
        const std::size_t room = std::max(m_nextBlock, size);
        auto* block = static_cast<Block*>(::operator new(headerSize + room));
        block->next = m_blocks;
        m_blocks = block;
        m_free = reinterpret_cast<char*>(block) + headerSize;
        m_left = room;
        m_nextBlock = std::min(m_nextBlock * 2, largestBlock);
    }

    std::atomic<std::size_t> m_count{readerHold};
    std::size_t m_readerTally = 0;
    Block* m_blocks = nullptr;
    char* m_free;
    std::size_t m_left;
    std::size_t m_nextBlock;
};

OpenAPIValueRoom::OpenAPIValueRoom(std::size_t expectedBytes)
    // The containers of a read take two to five times its text; the first block holds all of a
    // small read's.
    : m_arena(OpenAPIValueArena::make(std::clamp<std::size_t>(expectedBytes * 5, 1024, std::size_t(256) << 10)))
{
}

OpenAPIValueRoom::~OpenAPIValueRoom()
{
    m_arena->releaseReader();
}

// MARK: Nodes

struct OpenAPIValue::ObjectNode : Node {
    ObjectNode() = default;
    explicit ObjectNode(OrderedObject object) : object(std::move(object)) {}
    OrderedObject object;
    OpenAPIValueArena* arena = nullptr;   // the room the node lies in, counted; heap when null
};

struct OpenAPIValue::ArrayNode : Node {
    explicit ArrayNode(OpenAPIArray elements) : elements(std::move(elements)) {}
    OpenAPIArray elements;
    OpenAPIValueArena* arena = nullptr;   // the room the node lies in, counted; heap when null
};

namespace {

// A node in a room is ended in place and its room let go; one on the heap is deleted.
template<class NodeType>
void destroyNode(NodeType* node) noexcept
{
    if (auto* arena = node->arena) {
        node->~NodeType();
        arena->release();
    } else {
        delete node;
    }
}

} // namespace

void OpenAPIValue::destroy(Kind kind, Node* node) noexcept
{
    if (kind == Kind::object)
        destroyNode(static_cast<ObjectNode*>(node));
    else
        destroyNode(static_cast<ArrayNode*>(node));
}

OrderedObject& OpenAPIValue::members() const
{
    return static_cast<ObjectNode*>(m_node)->object;
}

OpenAPIArray& OpenAPIValue::elements() const
{
    return static_cast<ArrayNode*>(m_node)->elements;
}

OpenAPIValue OpenAPIValue::boolean(bool flag)
{
    OpenAPIValue value;
    value.m_kind = Kind::boolean;
    value.m_bool = flag;
    return value;
}

OpenAPIValue OpenAPIValue::string(std::string text)
{
    OpenAPIValue value;
    value.m_kind = Kind::string;
    new (&value.m_text) std::string(std::move(text));
    return value;
}

OpenAPIValue OpenAPIValue::number(std::string text)
{
    OpenAPIValue value;
    value.m_kind = Kind::number;
    new (&value.m_text) std::string(std::move(text));
    return value;
}

OpenAPIValue OpenAPIValue::object(OrderedObject object)
{
    OpenAPIValue value;
    value.m_node = new ObjectNode(std::move(object));
    value.m_kind = Kind::object;
    return value;
}

OpenAPIValue OpenAPIValue::array(OpenAPIArray elements)
{
    OpenAPIValue value;
    value.m_node = new ArrayNode(std::move(elements));
    value.m_kind = Kind::array;
    return value;
}

namespace {

// A cheap hash of a key to one of 64 bits: keys with different bits differ.
std::uint64_t keyBit(std::string_view key)
{
    std::uint64_t hash = key.size();
    if (!key.empty()) {
        const auto byte = [&](std::size_t at) { return static_cast<std::uint64_t>(static_cast<unsigned char>(key[at])); };
        hash = (hash << 24) ^ (byte(0) << 16) ^ (byte(key.size() / 2) << 8) ^ byte(key.size() - 1);
    }
    return std::uint64_t(1) << ((hash * 0x9E3779B97F4A7C15ULL) >> 58);
}

// Whether no key repeats, known cheaply for a small object: only a key whose bit an earlier key
// set is compared with the keys before it. A larger object is left to its index.
bool keysDistinct(std::span<const OpenAPIReadMember> members)
{
    if (members.size() > 16)
        return false;
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const std::uint64_t bit = keyBit(members[i].key);
        if (bits & bit) {
            for (std::size_t j = 0; j < i; ++j) {
                if (members[j].key == members[i].key)
                    return false;
            }
        }
        bits |= bit;
    }
    return true;
}

} // namespace

OpenAPIValue OpenAPIValue::object(OpenAPIValueRoom& room, std::span<OpenAPIReadMember> members)
{
    using Entry = OrderedObject::Entry;
    static_assert(sizeof(ObjectNode) % alignof(Entry) == 0);
    auto* arena = room.m_arena;
    // The node and its entries side by side.
    void* memory = arena->allocate(sizeof(ObjectNode) + members.size() * sizeof(Entry));
    auto* node = new (memory) ObjectNode;
    node->arena = arena;
    arena->retainByReader();
    OpenAPIValue value;
    value.m_node = node;
    value.m_kind = Kind::object;
    // From here the value owns the node: a failure below ends it with what it holds so far.
    OrderedObject& object = node->object;
    if (members.empty())
        return value;
    object.m_entries = reinterpret_cast<Entry*>(static_cast<char*>(memory) + sizeof(ObjectNode));
    object.m_capacity = members.size();
    object.m_arena = arena;
    arena->retainByReader();
    if (keysDistinct(members)) {
        // Nothing to look up: the entries go in as they come, then the index over all of them.
        for (auto& [key, member] : members) {
            new (object.m_entries + object.m_size) Entry{std::string(key), std::move(member)};
            ++object.m_size;
        }
        object.rebuildIndex();
        return value;
    }
    object.prepareIndex(members.size());
    for (auto& [key, member] : members)
        object.put(std::string(key), std::move(member));
    if (object.m_size <= OrderedObject::indexThreshold)
        object.m_slots.clear();   // repeated keys left it small: scanned, as setValue expects
    return value;
}

OpenAPIValue OpenAPIValue::array(OpenAPIValueRoom& room, OpenAPIArray elements)
{
    auto* arena = room.m_arena;
    auto* node = new (arena->allocate(sizeof(ArrayNode))) ArrayNode(std::move(elements));
    node->arena = arena;
    arena->retainByReader();
    OpenAPIValue value;
    value.m_node = node;
    value.m_kind = Kind::array;
    return value;
}

const OpenAPIValue* OpenAPIValue::value(std::string_view key) const
{
    return m_kind == Kind::object ? members().value(key) : nullptr;
}

const OrderedObject* OpenAPIValue::objectValue() const
{
    return m_kind == Kind::object ? &members() : nullptr;
}

const OpenAPIArray* OpenAPIValue::arrayValue() const
{
    return m_kind == Kind::array ? &elements() : nullptr;
}

const std::string* OpenAPIValue::stringValue() const
{
    return m_kind == Kind::string ? &m_text : nullptr;
}

const std::string* OpenAPIValue::numberText() const
{
    return m_kind == Kind::number ? &m_text : nullptr;
}

std::optional<bool> OpenAPIValue::boolValue() const
{
    if (m_kind != Kind::boolean)
        return std::nullopt;
    return m_bool;
}

namespace {

// The double of a short plain decimal ("-12.07"): its digits make an integer that a double holds
// exactly, divided once by an exact power of ten, which rounds correctly as one operation.
// Nothing for any other text.
std::optional<double> plainDecimal(std::string_view text)
{
    static constexpr double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    if (text.empty() || text.size() > 16)
        return std::nullopt;
    std::uint64_t digits = 0;
    std::size_t count = 0;
    std::size_t fraction = 0;
    bool point = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
            ++count;
            fraction += point ? 1 : 0;
        } else if (c == '.' && !point && i > 0 && i + 1 < text.size()) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (count > 15)
        return std::nullopt;
    const double value = static_cast<double>(digits) / powers[fraction];
    return negative ? -value : value;
}

} // namespace

std::optional<double> OpenAPIValue::doubleValue() const
{
    if (m_kind != Kind::number)
        return std::nullopt;
    if (const auto plain = plainDecimal(m_text))
        return plain;
    std::string_view text = m_text;
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    // Decimal notation only: from_chars would also take "inf", "nan" and the like.
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'))
            return std::nullopt;
    }
    double result = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
    if (end != text.data() + text.size())
        return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // Too large becomes infinity, too small zero, as a decimal reader of doubles gives them.
        const bool negative = !text.empty() && text.front() == '-';
        const auto exponent = text.find_first_of("eE");
        const bool tiny = exponent != std::string_view::npos && exponent + 1 < text.size() && text[exponent + 1] == '-';
        if (tiny)
            return negative ? -0.0 : 0.0;
        return negative ? -HUGE_VAL : HUGE_VAL;
    }
    if (error != std::errc())
        return std::nullopt;
    return result;
}

std::optional<std::int64_t> OpenAPIValue::intValue() const
{
    if (m_kind != Kind::number)
        return std::nullopt;
    if (auto integer = KelvorPlatform::NumberText::decimalInteger(m_text))
        return integer;
    const auto number = doubleValue();
    if (!number || std::round(*number) != *number || !(std::fabs(*number) < 9e15))
        return std::nullopt;
    return static_cast<std::int64_t>(*number);
}

const OpenAPIValue* OpenAPIValue::valueAtPointer(std::string_view pointer) const
{
    if (pointer.empty())
        return this;
    if (pointer.front() != '/')
        return nullptr;
    const OpenAPIValue* current = this;
    std::size_t start = 1;
    std::string token;
    while (true) {
        const auto slash = pointer.find('/', start);
        const auto raw = pointer.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        token.assign(raw);
        // "~1" first, then "~0": so "~01" stays "~1".
        if (token.find('~') != std::string::npos)
            token = unescapedPointerToken(unescapedPointerToken(token, '1', '/'), '0', '~');
        if (current->m_kind == Kind::object) {
            current = current->members().value(token);
        } else if (current->m_kind == Kind::array) {
            const auto index = KelvorPlatform::NumberText::decimalInteger(token);
            if (!index || *index < 0 || static_cast<std::uint64_t>(*index) >= current->elements().size())
                return nullptr;
            current = &current->elements()[static_cast<std::size_t>(*index)];
        } else {
            return nullptr;
        }
        if (!current)
            return nullptr;
        if (slash == std::string_view::npos)
            return current;
        start = slash + 1;
    }
}

std::string OpenAPIValue::jsonText(bool pretty) const
{
    std::string text;
    writeJSON(text, pretty, 0);
    return text;
}

void OpenAPIValue::writeJSON(std::string& into, bool pretty, int indent) const
{
    switch (m_kind) {
    case Kind::object:
        KelvorPlatform::appendBracketedList(into, '{', '}', members(), pretty, static_cast<std::size_t>(indent), [&](const auto& entry) {
            appendJSONString(entry.key, into);
            into.append(pretty ? ": " : ":");
            entry.value.writeJSON(into, pretty, indent + 2);
        });
        return;
    case Kind::array:
        KelvorPlatform::appendBracketedList(into, '[', ']', elements(), pretty, static_cast<std::size_t>(indent),
                                            [&](const OpenAPIValue& element) { element.writeJSON(into, pretty, indent + 2); });
        return;
    case Kind::string:
        appendJSONString(m_text, into);
        return;
    case Kind::number:
        into.append(m_text);
        return;
    case Kind::boolean:
        into.append(m_bool ? "true" : "false");
        return;
    case Kind::null:
        into.append("null");
        return;
    }
}

OrderedObject& OpenAPIValue::mutableObject()
{
    if (m_node->references.load(std::memory_order_acquire) > 1) {
        Node* copy = new ObjectNode(members());
        release();
        m_node = copy;
    }
    return members();
}

OpenAPIArray& OpenAPIValue::mutableArray()
{
    if (m_node->references.load(std::memory_order_acquire) > 1) {
        Node* copy = new ArrayNode(elements());
        release();
        m_node = copy;
    }
    return elements();
}

bool OpenAPIValue::operator==(const OpenAPIValue& other) const
{
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Kind::object:
        return m_node == other.m_node || members() == other.members();
    case Kind::array:
        return m_node == other.m_node || elements() == other.elements();
    case Kind::string:
    case Kind::number:
        return m_text == other.m_text;
    case Kind::boolean:
        return m_bool == other.m_bool;
    case Kind::null:
        return true;
    }
    return false;
}

std::size_t OpenAPIValue::hash() const
{
    std::size_t seed = mix(0, static_cast<std::size_t>(m_kind));
    switch (m_kind) {
    case Kind::object:
        return mix(seed, members().hash());
    case Kind::array:
        seed = mix(seed, elements().size());
        for (const auto& element : elements())
            seed = mix(seed, element.hash());
        return seed;
    case Kind::string:
    case Kind::number:
        return mix(seed, textHash(m_text));
    case Kind::boolean:
        return mix(seed, m_bool ? 1 : 0);
    case Kind::null:
        return seed;
    }
    return seed;
}

bool OpenAPIValue::sharesStorageWith(const OpenAPIValue& other) const
{
    if (m_kind != other.m_kind)
        return false;
    if (m_kind == Kind::object || m_kind == Kind::array)
        return m_node == other.m_node;
    return false;
}

// MARK: OrderedObject

OrderedObject::OrderedObject(std::vector<std::pair<std::string, OpenAPIValue>> pairs)
{
    // Keys and values are moved in, and a large object's index is sized once for all of them.
    reserve(pairs.size());
    prepareIndex(pairs.size());
    for (auto& [key, value] : pairs)
        put(std::move(key), std::move(value));
    if (m_size <= indexThreshold)
        m_slots.clear();   // repeated keys left it small: scanned, as setValue expects
}

OrderedObject::OrderedObject(const OrderedObject& other) : m_slots(other.m_slots)
{
    if (other.m_size == 0)
        return;
    m_entries = static_cast<Entry*>(::operator new(other.m_size * sizeof(Entry)));
    m_capacity = other.m_size;
    try {
        for (; m_size < other.m_size; ++m_size)
            new (m_entries + m_size) Entry(other.m_entries[m_size]);
    } catch (...) {
        clearStorage();
        throw;
    }
}

OrderedObject::OrderedObject(OrderedObject&& other) noexcept
    : m_entries(std::exchange(other.m_entries, nullptr))
    , m_size(std::exchange(other.m_size, 0))
    , m_capacity(std::exchange(other.m_capacity, 0))
    , m_arena(std::exchange(other.m_arena, nullptr))
    , m_slots(std::move(other.m_slots))
{
    other.m_slots.clear();
}

OrderedObject& OrderedObject::operator=(const OrderedObject& other)
{
    if (this != &other)
        *this = OrderedObject(other);
    return *this;
}

OrderedObject& OrderedObject::operator=(OrderedObject&& other) noexcept
{
    if (this != &other) {
        // Taken first: the other may live inside one of this object's own values.
        OrderedObject taken(std::move(other));
        clearStorage();
        m_entries = std::exchange(taken.m_entries, nullptr);
        m_size = std::exchange(taken.m_size, 0);
        m_capacity = std::exchange(taken.m_capacity, 0);
        m_arena = std::exchange(taken.m_arena, nullptr);
        m_slots = std::move(taken.m_slots);
    }
    return *this;
}

OrderedObject::~OrderedObject()
{
    clearStorage();
}

void OrderedObject::clearStorage() noexcept
{
    std::destroy_n(m_entries, m_size);
    if (m_arena)
        m_arena->release();
    else
        ::operator delete(m_entries);
    m_entries = nullptr;
    m_size = 0;
    m_capacity = 0;
    m_arena = nullptr;
}

void OrderedObject::moveTo(std::size_t capacity)
{
    auto* moved = static_cast<Entry*>(::operator new(capacity * sizeof(Entry)));
    // Moving a key or a value never throws.
    for (std::size_t i = 0; i < m_size; ++i)
        new (moved + i) Entry(std::move(m_entries[i]));
    const std::size_t size = m_size;
    clearStorage();
    m_entries = moved;
    m_size = size;
    m_capacity = capacity;
}

void OrderedObject::reserve(std::size_t count)
{
    if (count > m_capacity)
        moveTo(count);
}

bool OrderedObject::operator==(const OrderedObject& other) const
{
    return std::equal(begin(), end(), other.begin(), other.end());
}

void OrderedObject::prepareIndex(std::size_t count)
{
    if (count <= indexThreshold)
        return;
    std::size_t capacity = 16;
    while (capacity < count * 2)
        capacity *= 2;
    m_slots.assign(capacity, emptySlot);
}

void OrderedObject::put(std::string&& key, OpenAPIValue&& value)
{
    if (const auto position = find(key)) {
        m_entries[*position].value = std::move(value);
        return;
    }
    if (m_size == m_capacity)
        moveTo(std::max<std::size_t>(4, m_capacity * 2));
    new (m_entries + m_size) Entry{std::move(key), std::move(value)};
    ++m_size;
    // An index sized ahead (see prepareIndex) takes every entry from the first.
    if (!m_slots.empty() && m_size * 2 <= m_slots.size())
        indexInsert(m_size - 1);
    else if (m_size > indexThreshold)
        rebuildIndex();
}

std::optional<std::size_t> OrderedObject::find(std::string_view key) const
{
    if (m_slots.empty()) {
        for (std::size_t i = 0; i < m_size; ++i) {
            if (m_entries[i].key == key)
                return i;
        }
        return std::nullopt;
    }
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = textHash(key) & mask;; slot = (slot + 1) & mask) {
        const auto position = m_slots[slot];
        if (position == emptySlot)
            return std::nullopt;
        if (m_entries[position].key == key)
            return position;
    }
}

void OrderedObject::rebuildIndex()
{
    m_slots.clear();
    if (m_size <= indexThreshold)
        return;
    prepareIndex(m_size);
    for (std::size_t i = 0; i < m_size; ++i)
        indexInsert(i);
}

void OrderedObject::indexInsert(std::size_t position)
{
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = textHash(m_entries[position].key) & mask;
    while (m_slots[slot] != emptySlot)
        slot = (slot + 1) & mask;
    m_slots[slot] = static_cast<std::uint32_t>(position);
}

const OpenAPIValue* OrderedObject::value(std::string_view key) const
{
    const auto position = find(key);
    return position ? &m_entries[*position].value : nullptr;
}

void OrderedObject::setValue(std::optional<OpenAPIValue> value, std::string_view key)
{
    if (value) {
        put(std::string(key), std::move(*value));
        return;
    }
    if (const auto position = find(key)) {
        for (std::size_t i = *position; i + 1 < m_size; ++i)
            m_entries[i] = std::move(m_entries[i + 1]);
        std::destroy_at(m_entries + m_size - 1);
        --m_size;
        rebuildIndex();
    }
}

void OrderedObject::setMember(std::string key, OpenAPIValue value)
{
    put(std::move(key), std::move(value));
}

std::vector<std::string> OrderedObject::keys() const
{
    std::vector<std::string> keys;
    keys.reserve(m_size);
    for (const auto& entry : *this)
        keys.push_back(entry.key);
    return keys;
}

std::size_t OrderedObject::hash() const
{
    std::size_t seed = mix(0, m_size);
    for (const auto& entry : *this) {
        seed = mix(seed, textHash(entry.key));
        seed = mix(seed, entry.value.hash());
    }
    return seed;
}

std::string jsonPointer(std::span<const std::string> tokens)
{
    std::string pointer;
    for (const auto& token : tokens) {
        pointer.push_back('/');
        pointer.append(escapePointerToken(token));
    }
    return pointer;
}

} // namespace Davazure
