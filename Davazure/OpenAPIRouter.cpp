/*
 * Finds the operation for a method and a path, with the texts of its path variables. The
 * constructor turns operations into candidates, lists of segments with a server's base path in
 * front (m_withBase) or without one (m_bare), and indexes both lists. The public match() splits
 * the path, decodes the segments, then tests the candidates the index offers and keeps the most
 * specific; the bare list is tried when nothing in the first one fits. An Index stores positions
 * in its candidate list, so it is built once the list is complete and works with that list alone.
 */
#include <Davazure/OpenAPIRouter.h>

#include <platform/PercentEncoding.h>

#include <unicode/utf8.h>

#include <algorithm>
#include <optional>
#include <set>

namespace Davazure {

namespace {

using Bindings = std::vector<std::pair<const std::string*, std::string_view>>;

// Binds the parts from `part` on to the text. A variable followed by more parts tries every split
// point (after whole code points), shortest first; failed (part, position) pairs are remembered,
// which keeps a run of dots against several variables from taking exponential time.
class Binder {
public:
    // One flag for each pair of a part and a position; a position may also be the end of the text,
    // hence size + 1. The parts and the text are not copied and must outlive the binder.
    Binder(const std::vector<OpenAPIRouter::Part>& parts, std::string_view text)
        : m_parts(parts), m_text(text), m_failed(parts.size() * (text.size() + 1), false)
    {
    }

    bool bind(std::size_t part, std::size_t position, Bindings& bindings)
    {
        if (part == m_parts.size())
            return position == m_text.size();
        // With a text of 4 bytes, part 1 at position 2 has slot 1 * 5 + 2 = 7.
        const std::size_t slot = part * (m_text.size() + 1) + position;
        if (m_failed[slot])
            return false;
        const auto& current = m_parts[part];
        const std::string_view rest = m_text.substr(position);
        bool bound = false;
        if (current.kind == OpenAPIRouter::Part::Kind::text) {
            bound = rest.starts_with(current.value) && bind(part + 1, position + current.value.size(), bindings);
        } else if (part + 1 == m_parts.size()) {
            bound = !rest.empty();
            if (bound)
                bindings.emplace_back(&current.value, rest);
        } else {
            // For "{a}.{b}" and "x.y.z", a first takes "x", the dot matches, and b takes "y.z".
            // U8_NEXT moves the offset past one code point per round, so the variable gets at
            // least one and no character is cut in two.
            std::int32_t offset = 0;
            const auto length = static_cast<std::int32_t>(rest.size());
            while (!bound && offset < length) {
                UChar32 c;
                U8_NEXT(rest.data(), offset, length, c);
                const std::size_t mark = bindings.size();
                bindings.emplace_back(&current.value, rest.substr(0, static_cast<std::size_t>(offset)));
                bound = bind(part + 1, position + static_cast<std::size_t>(offset), bindings);
                // A failed try leaves no binding behind for the next, longer one.
                if (!bound)
                    bindings.resize(mark);
            }
        }
        if (!bound)
            m_failed[slot] = true;
        return bound;
    }

private:
    const std::vector<OpenAPIRouter::Part>& m_parts;
    std::string_view m_text;
    std::vector<bool> m_failed;
};

// The segments of a path into `into` (cleared first), as views of it: one leading and one
// trailing "/" are dropped, and "/" alone has no segment.
void splitPath(std::string_view path, std::vector<std::string_view>& into)
{
    into.clear();
    std::size_t start = 0;
    while (true) {
        const auto slash = path.find('/', start);
        into.push_back(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    // "/a//b/" becomes "a", "", "b": an empty segment inside the path stays and has to be matched.
    // For "/" the two empty pieces shrink to one here and to none in the last step.
    if (into.front().empty())
        into.erase(into.begin());
    if (into.size() > 1 && into.back().empty())
        into.pop_back();
    if (into.size() == 1 && into.front().empty())
        into.clear();
}

} // namespace

std::vector<std::string> OpenAPIRouter::pathSegments(std::string_view text)
{
    std::vector<std::string_view> pieces;
    splitPath(text, pieces);
    return {pieces.begin(), pieces.end()};
}

OpenAPIRouter::Segment OpenAPIRouter::segment(std::string_view text)
{
    if (text.find('{') == std::string_view::npos)
        return Segment{Segment::Kind::literal, std::string(text), {}};
    Segment result{Segment::Kind::templated, {}, {}};
    std::size_t position = 0;
    while (true) {
        const auto open = text.find('{', position);
        if (open == std::string_view::npos) {
            if (position < text.size())
                result.parts.push_back(Part{Part::Kind::text, std::string(text.substr(position))});
            break;
        }
        // "{id}.json" gives the variable "id" and the text ".json". With no closing brace, the
        // remaining text from `position` on, brace included, becomes one text part.
        const auto close = text.find('}', open + 1);
        if (close == std::string_view::npos) {
            if (position < text.size())
                result.parts.push_back(Part{Part::Kind::text, std::string(text.substr(position))});
            break;
        }
        if (open > position)
            result.parts.push_back(Part{Part::Kind::text, std::string(text.substr(position, open - position))});
        result.parts.push_back(Part{Part::Kind::variable, std::string(text.substr(open + 1, close - open - 1))});
        position = close + 1;
    }
    return result;
}

// Groups the candidates by segment count and picks for each group the position with the most
// distinct literals, so that one lookup narrows the group. For "/pets/{id}" and "/users/{id}"
// position 0 has two literals and position 1 none, so 0 is chosen; a tie keeps the earlier
// position.
OpenAPIRouter::Index::Index(const std::vector<Candidate>& candidates)
{
    std::unordered_map<std::size_t, std::vector<std::uint32_t>> byCount;
    // Positions go in ascending, an order that the lists of a bucket keep and that the merge in
    // forEach relies on.
    for (std::size_t i = 0; i < candidates.size(); ++i)
        byCount[candidates[i].segments.size()].push_back(static_cast<std::uint32_t>(i));
    for (auto& [count, members] : byCount) {
        Bucket bucket;
        std::size_t mostDistinct = 0;
        for (std::size_t position = 0; position < count; ++position) {
            std::set<std::string_view> distinct;
            for (const auto member : members) {
                const auto& segment = candidates[member].segments[position];
                if (segment.kind == Segment::Kind::literal)
                    distinct.insert(segment.literal);
            }
            if (distinct.size() > mostDistinct) {
                mostDistinct = distinct.size();
                bucket.position = position;
            }
        }
        for (const auto member : members) {
            const auto& segments = candidates[member].segments;
            // A candidate with a template at the chosen position may fit whatever text stands
            // there, so it goes to `others`, which is offered on every lookup in the bucket. Paths
            // without segments go there too.
            if (count > 0 && segments[bucket.position].kind == Segment::Kind::literal)
                bucket.byLiteral[segments[bucket.position].literal].push_back(member);
            else
                bucket.others.push_back(member);
        }
        m_buckets.emplace(count, std::move(bucket));
    }
}

template<class Each>
void OpenAPIRouter::Index::forEach(std::span<const std::string_view> segments, Each each) const
{
    const auto bucket = m_buckets.find(segments.size());
    if (bucket == m_buckets.end())
        return;
    static const std::vector<std::uint32_t> none;
    const std::vector<std::uint32_t>* literal = &none;
    if (!segments.empty()) {
        const auto found = bucket->second.byLiteral.find(segments[bucket->second.position]);
        if (found != bucket->second.byLiteral.end())
            literal = &found->second;
    }
    const auto& others = bucket->second.others;
    std::size_t a = 0;
    std::size_t b = 0;
    // Merges two ascending lists, so candidates come in document order: [1, 4] and [0, 3] are
    // visited as 0, 1, 3, 4. match() needs this because the earlier of two equally ranked
    // candidates wins.
    while (a < literal->size() || b < others.size()) {
        if (b == others.size() || (a < literal->size() && (*literal)[a] < others[b]))
            each((*literal)[a++]);
        else
            each(others[b++]);
    }
}

OpenAPIRouter::OpenAPIRouter(const OpenAPIDocument& document)
    : m_operations(document.operations), m_withBaseIndex(std::vector<Candidate>{}), m_bareIndex(std::vector<Candidate>{})
{
    for (std::size_t i = 0; i < m_operations.size(); ++i) {
        const auto& operation = m_operations[i];
        std::vector<Segment> templateSegments;
        for (const auto& piece : pathSegments(operation.path))
            templateSegments.push_back(segment(piece));
        std::vector<std::string> basePaths;
        for (const auto& server : operation.servers) {
            // Servers that share a base path would yield equal candidates, so one stands for them.
            if (std::find(basePaths.begin(), basePaths.end(), server.basePath) == basePaths.end())
                basePaths.push_back(server.basePath);
        }
        if (operation.servers.empty())
            basePaths.emplace_back();
        for (const auto& basePath : basePaths) {
            Candidate candidate{i, basePath, {}};
            for (auto& piece : pathSegments(basePath))
                candidate.segments.push_back(Segment{Segment::Kind::literal, std::move(piece), {}});
            candidate.segments.insert(candidate.segments.end(), templateSegments.begin(), templateSegments.end());
            m_withBase.push_back(std::move(candidate));
        }
        m_bare.push_back(Candidate{i, {}, std::move(templateSegments)});
    }
    m_withBaseIndex = Index(m_withBase);
    m_bareIndex = Index(m_bare);
}

OpenAPIRouter::Result OpenAPIRouter::match(std::string_view method, std::string_view path) const
{
    // The segments as views into the path, or into their decoded texts: no copy per segment.
    // Scratch lists kept per thread: a match allocates nothing for them once warm.
    thread_local std::vector<std::string_view> segments;
    splitPath(path, segments);
    std::vector<std::string> decoded;
    for (auto& piece : segments) {
        if (piece.find('%') == std::string_view::npos)
            continue;
        if (decoded.empty())
            decoded.reserve(segments.size());   // the views below point into these: no reallocation
        // Decoding after the split keeps an encoded slash inside its segment: "a%2Fb" stays one
        // segment. A segment that cannot be decoded is matched as it was received.
        if (auto text = KelvorPlatform::percentDecoded(piece)) {
            decoded.push_back(std::move(*text));
            piece = decoded.back();
        }
    }
    // A MethodNotAllowed from the list with base paths stands; only NotFound leads on to the bare
    // templates.
    auto result = match(method, segments, m_withBase, m_withBaseIndex);
    if (std::holds_alternative<NotFound>(result))
        return match(method, segments, m_bare, m_bareIndex);
    return result;
}

OpenAPIRouter::Result OpenAPIRouter::match(std::string_view method, std::span<const std::string_view> segments,
                                           const std::vector<Candidate>& candidates, const Index& index) const
{
    const Candidate* best = nullptr;
    thread_local std::vector<int> bestRanks;
    thread_local Bindings bestBindings;
    thread_local std::vector<int> ranks;
    thread_local Bindings bindings;
    bestRanks.clear();
    bestBindings.clear();
    std::vector<std::string> allowed;
    index.forEach(segments, [&](std::uint32_t position) {
        const Candidate& candidate = candidates[position];
        ranks.clear();
        bindings.clear();
        bool fits = true;
        // The index offers candidates with the same number of segments as the path, so i is in
        // range for both.
        for (std::size_t i = 0; fits && i < segments.size(); ++i) {
            const auto& wanted = candidate.segments[i];
            // Ranks run from a literal (2) through a mix of parts (1) to a lone part (0). The
            // vectors compare from left to right, so for the path "/pets/mine" the template
            // "/pets/mine" with {2, 2} beats "/pets/{id}" with {2, 0}.
            if (wanted.kind == Segment::Kind::literal) {
                fits = wanted.literal == segments[i];
                ranks.push_back(2);
            } else if (wanted.parts.size() == 1) {
                // A lone variable takes any non-empty text; a lone text (an unclosed "{") must be equal.
                const auto& part = wanted.parts.front();
                if (part.kind == Part::Kind::variable) {
                    fits = !segments[i].empty();
                    if (fits)
                        bindings.emplace_back(&part.value, segments[i]);
                } else {
                    fits = part.value == segments[i];
                }
                ranks.push_back(0);
            } else {
                Binder binder(wanted.parts, segments[i]);
                fits = binder.bind(0, 0, bindings);
                ranks.push_back(wanted.parts.size() > 1 ? 1 : 0);
            }
        }
        if (!fits)
            return;
        // Reached when the path fits. Methods are compared exactly, and the differing ones are
        // collected without repeats for MethodNotAllowed, which is returned when no fitting
        // candidate has the wanted method.
        const auto& operationMethod = m_operations[candidate.operation].method;
        if (operationMethod == method) {
            if (!best || ranks > bestRanks) {
                best = &candidate;
                // Swapped, not copied: both are cleared or refilled before their next use.
                bestRanks.swap(ranks);
                bestBindings.swap(bindings);
            }
        } else if (std::find(allowed.begin(), allowed.end(), operationMethod) == allowed.end()) {
            allowed.push_back(operationMethod);
        }
    });
    if (best) {
        Route route{&m_operations[best->operation], {}, best->basePath};
        // The bound texts are views into the path or into the caller's local decoded list, so they
        // are copied before the route is returned.
        for (const auto& [name, value] : bestBindings)
            route.pathParameters.insert_or_assign(*name, std::string(value));   // a name bound again takes the later value
        return route;
    }
    if (!allowed.empty())
        return MethodNotAllowed{std::move(allowed)};
    return NotFound{};
}

} // namespace Davazure
