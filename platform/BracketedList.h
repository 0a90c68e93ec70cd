#pragma once
#include <cstddef>
#include <string>

namespace KelvorPlatform {

// Appends a JSON array or object body: the elements between the brackets, comma-separated.
// Pretty puts each element on a line of its own, indented by `indent` + 2 spaces, and the
// closing bracket on a line indented by `indent`; an empty list is just the two brackets.
template<class Elements, class WriteElement>
void appendBracketedList(std::string& out, char open, char close, const Elements& elements, bool pretty, std::size_t indent,
                         WriteElement writeElement)
{
    out.push_back(open);
    if (elements.empty()) {
        out.push_back(close);
        return;
    }
    bool first = true;
    for (const auto& element : elements) {
        if (!first)
            out.push_back(',');
        first = false;
        if (pretty) {
            out.push_back('\n');
            out.append(indent + 2, ' ');
        }
        writeElement(element);
    }
    if (pretty) {
        out.push_back('\n');
        out.append(indent, ' ');
    }
    out.push_back(close);
}

} // namespace KelvorPlatform
