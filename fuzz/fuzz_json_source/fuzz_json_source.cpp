// Any bytes: the source parser and the strict reader either read them or fail with their
// error. What the strict reader accepts, the source parser accepts as the same value, and
// the writer's text of it reads back equal.
#include <json/JSONFormatter.h>
#include <json/JSONReader.h>
#include <json/JSONSource.h>
#include <json/JSONWriter.h>

#include <cstdlib>

using namespace KelvorJSON;

namespace {

void walk(const JSONSource::Node& node, std::size_t& budget)
{
    if (budget == 0)
        return;
    --budget;
    switch (node.kind()) {
    case JSONSource::Kind::object:
        for (std::size_t i = 0; i < node.size(); ++i) {
            auto member = node.memberAt(i);
            if (!node.member(member.key()))
                std::abort();
            walk(member.value, budget);
        }
        break;
    case JSONSource::Kind::array:
        for (std::size_t i = 0; i < node.size(); ++i)
            walk(node.element(i), budget);
        break;
    case JSONSource::Kind::string:
        (void)JSONSource::quote(node.string());
        break;
    default:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<JSONSource> source;
    try {
        source = JSONSource::parse(text);
    } catch (const JSONSource::ParseError& error) {
        if (error.offset() > size)
            std::abort();
    }
    if (source) {
        const auto root = source->root();
        if (!root.sameValue(root))
            std::abort();
        (void)JSONSource::Style::detect(*source);
        std::size_t budget = 10000;
        walk(root, budget);
    }

    try {
        const JSONValue value = JSONReader::read(text);
        if (!source)
            std::abort();   // the source parser is the more lenient of the two
        const std::string written = JSONWriter::write(value);
        if (!(JSONReader::read(written) == value))
            std::abort();
        const JSONSource again = JSONSource::parse(written);
        if (!again.root().sameValue(source->root()))
            std::abort();
    } catch (const JSONReadError&) {
    }
    (void)JSONFormatter::format(text, 2);
    return 0;
}
