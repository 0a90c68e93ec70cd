/*
 * Turns an AIJSON value into compact JSON text, appending to a string the caller owns and
 * recursing through arrays and objects. text() supplies an empty string and write() does the work,
 * so nested values build no strings of their own; text values and member names both go through
 * AISummary::quote.
 */
#include <TrevixKit/ai/AIJSON.h>
#include <TrevixKit/ai/AISummary.h>

namespace TrevixKit {

std::string AIJSON::text() const
{
    std::string out;
    write(out);
    return out;
}

void AIJSON::write(std::string& out) const
{
    // The branch is chosen at compile time for each alternative. Object has no test of its own and
    // takes the final else, so a type added to the variant needs a branch before it.
    std::visit(
        [&out](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, Null>) {
                out += "null";
            } else if constexpr (std::is_same_v<T, bool>) {
                out += value ? "true" : "false";
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                out += std::to_string(value);
            } else if constexpr (std::is_same_v<T, std::string>) {
                AISummary::quote(value, out);
            } else if constexpr (std::is_same_v<T, Array>) {
                out += '[';
                for (std::size_t i = 0; i < value.size(); ++i) {
                    if (i)
                        out += ',';
                    value[i].write(out);
                }
                out += ']';
            } else {
                out += '{';
                for (std::size_t i = 0; i < value.size(); ++i) {
                    if (i)
                        out += ',';
                    AISummary::quote(value[i].first, out);
                    out += ':';
                    value[i].second.write(out);
                }
                out += '}';
            }
        },
        m_value);
}

} // namespace TrevixKit
