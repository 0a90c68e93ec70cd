/*
 * Changes values in a YAML text while leaving the bytes outside the edited places as they were.
 * Opening a text reads it twice, once into a tree of values and once into spans that hold the byte
 * offsets of each value. To apply a new tree, an editor walks the old and new trees side by side
 * and records edits against the old bytes, then joins them in one go. The outcome is parsed again
 * and must equal the wanted tree. A fine pass runs first and a coarse one if it fails; only when
 * both fail does the caller get an error.
 */
#include <TrevixKit/v3/YAMLPatch.h>

#include <TrevixKit/v3/Alignment.h>
#include <TrevixKit/v3/YAML.h>
#include <platform/Text.h>

#include <algorithm>
#include <limits>
#include <set>

namespace TrevixKit {

using KelvorPlatform::YAMLDocument;

namespace {

// Composes with the options of YAML::parse, so the document can be passed on to YAML::of.
std::shared_ptr<const YAMLDocument> compose(std::string_view text)
{
    return std::make_shared<const YAMLDocument>(YAMLDocument::compose(text, YAML::composeOptions()));
}

// A failure inside one pass; the fine pass absorbs it below the root.
struct PassFailure {
    // Shown to the caller only if both passes fail; applied() joins the two messages.
    std::string message;
};

[[noreturn]] void fail(std::string message)
{
    throw PassFailure {std::move(message)};
}

// Replaces the bytes from start up to, not including, end; equal offsets mean an insertion.
// Offsets refer to the old text throughout, so recording one edit never shifts another.
struct Edit {
    std::size_t start = 0;
    std::size_t end = 0;
    std::string text;
    // The order of recording, filled in by result() to break ties between insertions at one
    // offset.
    std::size_t sequence = 0;
};

// The working state of one pass: edits of the old bytes, applied only at the end.
class Editor {
public:
    // Keeps references to the patch and its bytes, so the patch must outlive the editor.
    Editor(const YAMLPatch& patch, bool coarse) : m_patch(patch), m_bytes(patch.bytes()), m_coarse(coarse) {}

    void walk(const YAMLTree& oldValue, const YAMLTree& newValue, YAMLPath& path)
    {
        if (oldValue == newValue)
            return;
        if (path.size() > YAML::maxDepth)
            fail("nesting too deep at " + describe(path));
        // The path is looked up in the spans of the old text, so its list indexes must be old
        // ones.
        const YAMLSpan* span = m_patch.root().span(path);
        if (!span)
            fail("no value at " + describe(path));
        // The span has to agree with both trees before the walk goes deeper. Where the kinds
        // differ, or a value is in flow style, there are no lines of its own to edit and the value
        // is replaced whole.
        if (oldValue.isMap() && newValue.isMap() && span->kind == YAMLSpan::Kind::map)
            return walkMap(oldValue, newValue, path);
        if (oldValue.isList() && newValue.isList() && span->kind == YAMLSpan::Kind::list)
            return walkList(oldValue, newValue, path);
        if (oldValue.isScalar() && newValue.isScalar() && span->kind == YAMLSpan::Kind::scalar
            && span->style != YAMLSpan::Style::flow)
            return rewriteScalar(oldValue, newValue, *span);
        replace(path, newValue);
    }

    std::string result()
    {
        for (std::size_t i = 0; i < m_edits.size(); ++i)
            m_edits[i].sequence = i;
        // Sorts from the end of the text to its start. At one offset a replacement sorts before
        // insertions, and later insertions before earlier ones, because the output loop runs
        // backwards. With A and B inserted at 10 and 10 to 20 removed, the order is removal, B, A,
        // and the output reads A, B, then the text from 20 on.
        std::sort(m_edits.begin(), m_edits.end(), [](const Edit& a, const Edit& b) {
            if (a.start != b.start)
                return a.start > b.start;
            const bool aInsert = a.start == a.end;
            const bool bInsert = b.start == b.end;
            if (aInsert != bInsert)
                return !aInsert;
            return a.sequence > b.sequence;
        });
        std::size_t bound = std::numeric_limits<std::size_t>::max();
        for (const auto& edit : m_edits) {
            // In this order each edit must end no later than the previous one starts; otherwise
            // two edits claim the same bytes and the pass fails.
            if (edit.end > bound)
                fail("edits that overlap");
            bound = edit.start;
        }
        // If the old text lacks a final line feed and an edit writes at its very end, that edit
        // gets one. The first match in this order is the one written last, so a single line feed
        // is added. Removals have no text and are passed over.
        if (!m_bytes.empty() && m_bytes.back() != '\n') {
            for (auto& edit : m_edits) {
                if (edit.end == m_bytes.size() && !edit.text.empty()) {
                    edit.text += '\n';
                    break;
                }
            }
        }
        std::string out;
        std::size_t position = 0;
        // Runs forward through the text, copying the untouched bytes before each edit and then
        // skipping the ones it replaces.
        for (auto edit = m_edits.rbegin(); edit != m_edits.rend(); ++edit) {
            out.append(m_bytes, position, edit->start - position);
            out += edit->text;
            position = edit->end;
        }
        out.append(m_bytes, position, std::string::npos);
        return out;
    }

private:
    void record(std::size_t start, std::size_t end, std::string text) { m_edits.push_back({start, end, std::move(text), 0}); }

    void walkMap(const YAMLTree& oldValue, const YAMLTree& newValue, YAMLPath& path)
    {
        const auto& oldPairs = oldValue.pairs();
        const auto& newPairs = newValue.pairs();
        // An empty map has no member lines to edit, so the value is written anew. For the root
        // that fails, as replace() doesn't take an empty path.
        if (newPairs.empty())
            return replace(path, newValue);
        auto repeats = [](const std::vector<YAMLTree::Pair>& pairs) {
            std::set<std::string_view> seen;
            for (const auto& pair : pairs) {
                if (!seen.insert(pair.key).second)
                    return true;
            }
            return false;
        };
        // Members are found by key, so a repeated key would leave open which one an edit means.
        if (repeats(newPairs) || repeats(oldPairs))
            fail("repeated keys at " + describe(path));
        std::set<std::string_view> oldKeys;
        std::set<std::string_view> newKeys;
        for (const auto& pair : oldPairs)
            oldKeys.insert(pair.key);
        for (const auto& pair : newPairs)
            newKeys.insert(pair.key);
        std::vector<std::string_view> commonInOld;
        std::vector<std::string_view> commonInNew;
        for (const auto& pair : oldPairs) {
            if (newKeys.count(pair.key))
                commonInOld.push_back(pair.key);
        }
        for (const auto& pair : newPairs) {
            if (oldKeys.count(pair.key))
                commonInNew.push_back(pair.key);
        }
        // Members are added and removed but never moved, so the shared keys must come in the same
        // order. From a, b, c to a, x, c both lists are a, c and the walk goes on; c, a fails.
        if (commonInOld != commonInNew)
            fail("keys in another order at " + describe(path));
        if (commonInOld.empty())
            return replace(path, newValue);
        for (const auto& pair : oldPairs) {
            if (!newKeys.count(pair.key))
                removeMember(path, pair.key);
        }
        for (const auto& pair : newPairs) {
            if (const YAMLTree* old = oldKeys.count(pair.key) ? oldValue[pair.key] : nullptr) {
                path.push_back(YAMLStep::key(pair.key));
                update(*old, pair.value, path);
                path.pop_back();
            }
        }
        // The last key before this one that the old text also has. New keys can't serve as
        // anchors, having no span: with x and y new after a, both are inserted after a, and the
        // recording order keeps x first.
        std::optional<std::string_view> previous;
        for (const auto& pair : newPairs) {
            if (oldKeys.count(pair.key)) {
                previous = pair.key;
                continue;
            }
            insertMember(path, pair.key, pair.value, previous);
        }
    }

    void walkList(const YAMLTree& oldValue, const YAMLTree& newValue, YAMLPath& path)
    {
        const auto& oldItems = oldValue.items();
        const auto& newItems = newValue.items();
        if (newItems.empty())
            return replace(path, newValue);
        const auto steps = Alignment::steps(oldItems, newItems);
        const bool anySame = std::any_of(steps.begin(), steps.end(), [](const Alignment::Step& step) {
            return step.kind == Alignment::Step::Kind::same;
        });
        // With no unchanged item and a different count, nothing shows which old item a new one
        // belongs to, so the list is written anew.
        if (!anySame && oldItems.size() != newItems.size())
            return replace(path, newValue);
        for (const auto& step : steps) {
            switch (step.kind) {
            case Alignment::Step::Kind::same:
                break;
            case Alignment::Step::Kind::changed:
                // The old index, because spans describe the old text; the new index only picks the
                // value.
                path.push_back(YAMLStep::index(std::int64_t(step.oldIndex)));
                update(oldItems[step.oldIndex], newItems[step.newIndex], path);
                path.pop_back();
                break;
            case Alignment::Step::Kind::removed:
                removeItem(path, step.oldIndex);
                break;
            case Alignment::Step::Kind::added:
                insertItem(path, step.before, newItems[step.newIndex]);
                break;
            }
        }
    }

    void rewriteScalar(const YAMLTree& oldValue, const YAMLTree& newValue, const YAMLSpan& span)
    {
        using Style = YAMLSpan::Style;
        std::string text;
        if (span.style == Style::literal) {
            // The default is two columns inside the parent. A block that already has text within
            // its span keeps the column of that text, so a block starting at column 6 under a key
            // at 2 stays at 6 instead of moving to 4.
            std::int64_t indent = span.indent < 0 ? 2 : span.indent + 2;
            std::size_t headerEnd = m_bytes.find('\n', span.start);
            if (headerEnd != std::string::npos && span.end > headerEnd) {
                if (const auto content = m_patch.spans().nextContent(span.start); content && *content < span.end)
                    indent = std::int64_t(m_patch.spans().column(*content));
            }
            text = YAMLTree::scalarText(newValue.scalarValue(), newValue.tag(), Style::literal, indent);
        } else {
            Style wish = span.style;
            // Quotes go only if the old text needed them and the new one doesn't: 'a: b' changed
            // to ab becomes plain, while a quoted ab changed to cd stays quoted.
            if ((wish == Style::single || wish == Style::double_) && !YAMLTree::isPlainSafe(oldValue.scalarValue())
                && YAMLTree::isPlainSafe(newValue.scalarValue()))
                wish = Style::plain;
            text = YAMLTree::scalarText(newValue.scalarValue(), newValue.tag(), wish, std::max<std::int64_t>(span.indent, 0) + 2);
            // An empty value sits right behind its colon; without the space, "key:5" would read as
            // one plain text.
            if (span.style == Style::empty)
                text.insert(0, " ");
        }
        // Covers the scalar alone, so a comment after it on the line stays.
        record(span.start, span.end, std::move(text));
    }

    void update(const YAMLTree& oldValue, const YAMLTree& newValue, YAMLPath& path)
    {
        if (oldValue == newValue)
            return;
        // In the coarse pass the root map is still walked, but each of its members that differs is
        // replaced whole.
        if (m_coarse)
            return replace(path, newValue);
        // Edits are only appended during the walk, so cutting the list back to this count drops
        // exactly those recorded for the value whose walk failed, before it is replaced whole.
        const std::size_t kept = m_edits.size();
        try {
            walk(oldValue, newValue, path);
        } catch (const PassFailure&) {
            m_edits.resize(kept);
            replace(path, newValue);
        }
    }

    static std::string rendered(const YAMLTree& value, bool asItem, std::int64_t indent)
    {
        // Turned into a PassFailure, so that a value that can't be written ends up in the same
        // handling as other failures of a pass.
        try {
            return asItem ? value.itemText(indent) : value.valueText(indent);
        } catch (const YAMLTree::Unsupported& error) {
            fail(error.description());
        }
    }

    void replace(const YAMLPath& path, const YAMLTree& value)
    {
        if (path.empty())
            fail("replacing the whole file");
        // The parent's span is needed because the edit starts at the colon or dash, which the
        // value's own span doesn't hold.
        const YAMLSpan* parent = m_patch.root().span(path, path.size() - 1);
        if (!parent)
            fail("no value at " + describe(YAMLPath(path.begin(), path.end() - 1)));
        const YAMLStep& step = path.back();
        if (parent->kind == YAMLSpan::Kind::map && step.isKey()) {
            const auto* member = parent->lastMember(step.keyText());
            if (!member)
                fail("no member " + step.keyText());
            // Starts right after the colon, so the rendered text brings its own space or line
            // break. The max keeps the range from running backwards when the value is empty.
            record(member->colonEnd, std::max(member->colonEnd, member->value.end), rendered(value, false, parent->indent));
            return;
        }
        if (parent->kind == YAMLSpan::Kind::list && !step.isKey()) {
            if (step.indexValue() < 0 || std::size_t(step.indexValue()) >= parent->items.size())
                fail("no item " + std::to_string(step.indexValue()));
            const auto& item = parent->items[std::size_t(step.indexValue())];
            // Here the space after the dash is part of the replaced bytes and is written back by
            // hand.
            record(item.dash + 1, std::max(item.dash + 1, item.value.end), " " + rendered(value, true, parent->indent));
            return;
        }
        fail("no value at " + describe(path));
    }

    // Gives the offset of the line feed itself, or the size of the text on a last line without
    // one.
    std::size_t lineEnd(std::size_t offset) const
    {
        const auto end = m_bytes.find('\n', offset);
        return end == std::string::npos ? m_bytes.size() : end;
    }

    std::size_t lineStart(std::size_t offset) const { return m_patch.spans().lineStarts()[m_patch.spans().line(offset)]; }

    // Tells whether a key or dash opens its line. For the key in "- a: 1" it is false, because the
    // dash comes first.
    bool onlySpacesBefore(std::size_t offset) const
    {
        for (std::size_t i = lineStart(offset); i < offset; ++i) {
            if (m_bytes[i] != ' ')
                return false;
        }
        return true;
    }

    // The lines from the one holding `first` through the one holding `last`, with the line
    // feed that ends them; at the end of the bytes, the line feed before them instead.
    void removeLines(std::size_t first, std::size_t last)
    {
        const std::size_t start = lineStart(first);
        const std::size_t end = m_bytes.find('\n', last);
        // In "a: 1\nb: 2", removing b finds no line feed after it, so bytes 4 to 9 go, the line
        // feed before b included, and "a: 1" is left.
        if (end != std::string::npos)
            record(start, end + 1, {});
        else
            record(start > 0 ? start - 1 : 0, m_bytes.size(), {});
    }

    void insertMember(const YAMLPath& path, std::string_view key, const YAMLTree& value, std::optional<std::string_view> after)
    {
        const YAMLSpan* span = m_patch.root().span(path);
        if (!span)
            fail("no value at " + describe(path));
        if (span->kind != YAMLSpan::Kind::map)
            fail("not a map at " + describe(path));
        const std::string member = YAMLTree::keyText(key) + ":" + rendered(value, false, span->indent);
        if (after) {
            if (const auto* previous = span->lastMember(*after)) {
                // At the end of the line rather than of the value, so a trailing comment stays
                // with the member before. The text begins with a line feed because it goes in
                // ahead of the line's own.
                const std::size_t at = lineEnd(std::max(previous->colonEnd, previous->value.end));
                record(at, at, "\n" + std::string(std::size_t(span->indent), ' ') + member);
                return;
            }
        }
        if (span->members.empty())
            fail("an empty map at " + describe(path));
        // No kept key comes before it, so it takes the place of the first key, and the indent puts
        // that key on a line of its own. "- a: 1" with a new x becomes "- x: 9", then "a: 1"
        // indented by two.
        const std::size_t at = span->members.front().keyStart;
        record(at, at, member + "\n" + std::string(std::size_t(span->indent), ' '));
    }

    void removeMember(const YAMLPath& path, std::string_view key)
    {
        const YAMLSpan* span = m_patch.root().span(path);
        if (!span)
            fail("no value at " + describe(path));
        const auto* member = span->lastMember(key);
        if (!member)
            fail("no member " + std::string(key) + " at " + describe(path));
        // A key that opens its line goes with its whole lines, a comment behind the value
        // included.
        if (onlySpacesBefore(member->keyStart))
            return removeLines(member->keyStart, std::max(member->colonEnd, member->value.end));
        // Also guards the step to the next member below, which the last one doesn't have.
        if (member == &span->members.back())
            fail("removing the only key of a list item");
        // The key shares its line with the dash, so only the bytes up to the next key are cut and
        // that key moves up: "- a: 1" followed by "b: 2" becomes "- b: 2".
        record(member->keyStart, (member + 1)->keyStart, {});
    }

    void insertItem(const YAMLPath& path, std::size_t before, const YAMLTree& value)
    {
        const YAMLSpan* span = m_patch.root().span(path);
        if (!span)
            fail("no value at " + describe(path));
        if (span->kind != YAMLSpan::Kind::list)
            fail("not a list at " + describe(path));
        const std::string item = std::string(std::size_t(span->indent), ' ') + "- " + rendered(value, true, span->indent);
        if (before < span->items.size()) {
            const std::size_t dash = span->items[before].dash;
            // In "- - a" the inner dash isn't first on its line, and a whole line put before it
            // would land outside the outer item.
            if (!onlySpacesBefore(dash))
                fail("a list inside a list item");
            const std::size_t at = lineStart(dash);
            record(at, at, item + "\n");
            return;
        }
        // An index at or past the item count means appending after the list's last line.
        const std::size_t at = lineEnd(span->end);
        record(at, at, "\n" + item);
    }

    void removeItem(const YAMLPath& path, std::size_t index)
    {
        const YAMLSpan* span = m_patch.root().span(path);
        if (!span)
            fail("no value at " + describe(path));
        if (span->kind != YAMLSpan::Kind::list || index >= span->items.size())
            fail("no item " + std::to_string(index) + " at " + describe(path));
        const auto& item = span->items[index];
        // Removing the line would take the outer dash with it.
        if (!onlySpacesBefore(item.dash))
            fail("a list inside a list item");
        // The max covers a bare dash, whose value has no extent.
        removeLines(item.dash, std::max(item.dash + 1, item.value.end));
    }

    const YAMLPatch& m_patch;
    // The old text, left unchanged; the new one is built apart in result().
    const std::string& m_bytes;
    bool m_coarse;
    std::vector<Edit> m_edits;
};

} // namespace

YAMLPatch::YAMLPatch(std::string bytes) : m_spans(std::move(bytes))
{
    // Read back from the spans, which own the bytes now that the parameter has been moved from.
    const std::string& text = m_spans.bytes();
    if (!KelvorPlatform::isValidUTF8(text))
        throw Failure("the file isn\u2019t UTF-8 text");
    try {
        m_document = compose(text);
        if (m_document->hasRoot())
            m_tree = YAMLTree::of(*m_document);
    } catch (const KelvorPlatform::Error&) {
        throw Failure("the file isn\u2019t valid YAML");
    }
    if (!m_document->hasRoot() || !m_tree.isMap())
        throw Failure("the file isn\u2019t a YAML map");
    std::optional<YAMLSpan> root;
    try {
        // The second reading, for the layout. It is stricter than the first: a map such as {a: 1}
        // composes well, yet is refused below because its span isn't a block map.
        root = m_spans.root();
    } catch (const YAMLSpans::Failure& failure) {
        throw Failure("the file uses YAML the app doesn\u2019t edit: " + failure.description());
    }
    if (!root || root->kind != YAMLSpan::Kind::map)
        throw Failure("the file isn\u2019t a YAML map in block style");
    m_root = std::move(*root);
}

YAMLPatch::Applied YAMLPatch::applied(const YAMLTree& tree) const
{
    // Equal values give back the very same bytes and the document already composed.
    if (tree == m_tree)
        return {bytes(), m_document};
    std::string messages;
    // The fine pass keeps more of the old layout, so it goes first. Each pass starts with a fresh
    // editor, and nothing carries over but the message.
    for (const bool coarse : {false, true}) {
        try {
            Editor editor(*this, coarse);
            YAMLPath path;
            editor.walk(m_tree, tree, path);
            std::string result = editor.result();
            std::shared_ptr<const YAMLDocument> document;
            try {
                document = compose(KelvorPlatform::isValidUTF8(result) ? result : KelvorPlatform::repairedUTF8(result));
                // The edits aren't trusted to mean what was asked: the text must read back as the
                // wanted tree. PassFailure has no base class, so the catch after this lets it
                // through to the outer one, which goes on to the next pass.
                if (!document->hasRoot() || !(YAMLTree::of(*document) == tree))
                    fail("the written text reads as other values");
            } catch (const KelvorPlatform::Error&) {
                fail("the written text reads as other values");
            }
            try {
                // A text that can't be divided into spans couldn't be opened as a patch next time,
                // so it counts as a failure of the pass.
                if (!YAMLSpans(result).root())
                    fail("the written text can\u2019t be edited again");
            } catch (const YAMLSpans::Failure&) {
                fail("the written text can\u2019t be edited again");
            }
            // The document composed for the check goes along, which spares the caller a second
            // parse.
            return {std::move(result), std::move(document)};
        } catch (const PassFailure& failure) {
            if (!messages.empty())
                messages += "; ";
            messages += failure.message;
        }
    }
    throw Failure(messages);
}

std::string YAMLPatch::apply(const YAMLTree& tree) const
{
    return applied(tree).bytes;
}

} // namespace TrevixKit
