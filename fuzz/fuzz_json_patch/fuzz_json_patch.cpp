// Parse the input, derive a changed value from it, patch the input with it, and check that
// the result reads back as the changed value (and as the input itself when nothing changed).
#include <json/JSONPatch.h>
#include <json/JSONUTF8.h>

#include <cstdlib>

using namespace KelvorJSON;
using Node = JSONSource::Node;

namespace {

// Compact text of a node with one change at the node numbered `target` in pre-order.
class Mutator {
public:
    // The root is node 0. A target beyond the last node matches nothing, and the text then holds
    // the same value as the input. The kind is reduced modulo 4 wherever it is used, so any byte
    // works.
    Mutator(std::size_t target, unsigned kind) : m_target(target), m_kind(kind) {}

    void write(const Node& node, std::string& out)
    {
        // Counting before the children are visited gives pre-order: in {"a":[1],"b":2} the object
        // is 0, the array 1, the number 1 is 2 and the number 2 is 3. A replaced or dropped
        // subtree goes uncounted, which is harmless because the counter is already past the
        // target.
        const bool here = m_counter++ == m_target;
        if (here && m_kind % 4 == 0) {
            out += "\"changed\"";
            return;
        }
        if (here && m_kind % 4 == 1) {
            out += "{\"id\":\"new\",\"wrapped\":";
            writePlain(node, out);
            out += '}';
            return;
        }
        switch (node.kind()) {
        case JSONSource::Kind::object: {
            out += '{';
            // Tracks whether a member has been written, not whether i is 0. With the first member
            // dropped, {"a":1,"b":2} must become {"b":2} with no leading comma.
            bool first = true;
            for (std::size_t i = 0; i < node.size(); ++i) {
                if (here && m_kind % 4 == 2 && i == 0)
                    continue;   // drop the first member
                if (!first)
                    out += ',';
                first = false;
                auto member = node.memberAt(i);
                out += JSONSource::quote(member.key());
                out += ':';
                write(member.value, out);
            }
            if (here && m_kind % 4 == 3)
                out += std::string(first ? "" : ",") + "\"added\":[1,{\"k\":null}]";
            out += '}';
            return;
        }
        case JSONSource::Kind::array: {
            out += '[';
            std::size_t count = node.size();
            std::vector<std::size_t> order;
            for (std::size_t i = 0; i < count; ++i)
                order.push_back(i);
            // Needs two elements to have an effect, and the count test also keeps front() and
            // back() off an empty vector. [1,2,3] becomes [3,2,1].
            if (here && m_kind % 4 == 2 && count > 1)
                std::swap(order.front(), order.back());   // reorder
            for (std::size_t k = 0; k < order.size(); ++k) {
                if (k)
                    out += ',';
                write(node.element(order[k]), out);
            }
            if (here && m_kind % 4 == 3)
                out += std::string(count ? "," : "") + "{\"id\":\"x\"}";
            out += ']';
            return;
        }
        default:
            // Scalars have no form for kinds 2 and 3, so they come out unchanged there.
            writePlain(node, out);
        }
    }

private:
    void writePlain(const Node& node, std::string& out)
    {
        switch (node.kind()) {
        case JSONSource::Kind::object:
        case JSONSource::Kind::array: {
            // Counted like any other subtree so numbering stays in pre-order.
            Mutator inner(static_cast<std::size_t>(-1), 0);
            inner.write(node, out);
            // The inner writer counts the node itself, which write() has already counted, hence
            // the minus one. Wrapping [1,2] counts 3 inside and adds 2 here.
            m_counter += inner.m_counter - 1;
            return;
        }
        case JSONSource::Kind::string:
            out += JSONSource::quote(node.string());
            return;
        case JSONSource::Kind::number:
            out += node.number();
            return;
        case JSONSource::Kind::boolean:
            out += node.boolean() ? "true" : "false";
            return;
        case JSONSource::Kind::null:
            out += "null";
            return;
        }
    }

    std::size_t m_counter = 0;
    std::size_t m_target;
    unsigned m_kind;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // One byte gives 0 to 255, so only the first 256 nodes can be changed.
    const std::size_t target = data[0];
    const unsigned kind = data[1];
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    std::optional<JSONSource> source;
    try {
        source = JSONSource::parse(text);
    } catch (const JSONSource::ParseError&) {
        return 0;
    }
    std::string changed;
    Mutator(target, kind).write(source->root(), changed);
    std::optional<JSONSource> next;
    try {
        next = JSONSource::parse(changed);
    } catch (const JSONSource::ParseError&) {
        return 0;   // the change nested one level too deep
    }

    JSONSource::Patch patch(*source);
    // Deciding by the parity of the path length lets one document meet both answers. "id" is also
    // the key that the wrapping and appending changes write.
    patch.identity = [](std::string_view path) -> std::optional<std::string> {
        if (path.size() % 2 == 0)
            return "id";
        return std::nullopt;
    };
    // Keys up to 'm' are ordered by their first byte, so "a" gives 97, and "n" or later letters
    // give no order. The empty test comes first because key[0] needs a character.
    patch.order = [](std::string_view, std::string_view key) -> std::optional<int> {
        if (key.empty() || key[0] > 'm')
            return std::nullopt;
        return key[0];
    };
    const std::string out = patch.apply(source->root(), next->root());
    try {
        const JSONSource result = JSONSource::parse(out);
        if (!result.root().sameValue(next->root()))
            std::abort();
    } catch (const JSONSource::ParseError&) {
        // Unlike the parse failures above, this one is fatal: both inputs to the patch parsed, so
        // its output must parse too.
        std::abort();
    }
    // Nothing changed: the same bytes (with invalid UTF-8 repaired).
    const std::string same = patch.apply(source->root(), source->root());
    std::string repaired;
    jsonutf8::appendRepaired(repaired, text);
    // This compares bytes, not values, so spacing and the spelling of numbers and strings must
    // survive as well.
    if (same != repaired)
        std::abort();
    return 0;
}
