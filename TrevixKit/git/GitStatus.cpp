/*
 * Reads the output of git status --porcelain=v2 into a GitStatus. Both entry points end in
 * parseFields(), which walks the NUL-separated fields in order, tells the record type from a
 * field's first characters, and keeps the changes under the space prefix with that prefix cut off.
 * isMerging is not set here and keeps its default.
 */
#include <TrevixKit/git/GitStatus.h>

#include <TrevixKit/git/GitText.h>
#include <platform/Text.h>

#include <algorithm>

namespace TrevixKit {

std::string_view GitChange::rawValue(Kind kind)
{
    switch (kind) {
    case Kind::added:
        return "A";
    case Kind::modified:
        return "M";
    case Kind::deleted:
        return "D";
    case Kind::conflicted:
        return "!";
    }
    return "M";
}

// Searches through rawValue(), so the two directions can't disagree; a new kind must be added to
// this list as well as to the switch.
std::optional<GitChange::Kind> GitChange::kindOf(std::string_view rawValue)
{
    for (auto kind : {Kind::added, Kind::modified, Kind::deleted, Kind::conflicted})
        if (GitChange::rawValue(kind) == rawValue)
            return kind;
    return std::nullopt;
}

namespace {

// Splits at single spaces into at most `count` pieces; the last piece keeps the rest.
std::vector<std::string_view> splitPieces(std::string_view field, std::size_t count)
{
    std::vector<std::string_view> pieces;
    // Stops one piece early so that spaces in a path survive: "a b c d" with a count of 3 gives
    // "a", "b" and "c d". Too few spaces yield fewer pieces, which the callers detect by the size.
    while (pieces.size() + 1 < count) {
        const auto space = field.find(' ');
        if (space == std::string_view::npos)
            break;
        pieces.push_back(field.substr(0, space));
        field.remove_prefix(space + 1);
    }
    pieces.push_back(field);
    return pieces;
}

std::int64_t countAfterSign(std::string_view piece)
{
    // Drops the sign without looking at it: +2 and -5 become 2 and 5.
    return piece.empty() ? 0 : GitText::decimal(piece.substr(1)).value_or(0);
}

} // namespace

namespace {

GitStatus parseFields(const std::vector<std::string_view>& fields, std::string_view prefix)
{
    GitStatus status;
    status.changes.reserve(fields.size());
    // Callers must check the prefix first, as substr() throws when the path is shorter than the
    // prefix.
    auto add = [&](std::string_view path, GitChange::Kind kind) {
        status.changes.push_back({std::string(path.substr(prefix.size())), kind});
    };
    std::size_t index = 0;
    while (index < fields.size()) {
        const std::string_view field = fields[index];
        std::size_t next = index + 1;
        if (field.starts_with("# branch.oid ")) {
            const auto rest = field.substr(13);
            status.head = rest == "(initial)" ? std::nullopt : std::optional<std::string>(rest);
        } else if (field.starts_with("# branch.head ")) {
            const auto rest = field.substr(14);
            status.branch = rest == "(detached)" ? std::nullopt : std::optional<std::string>(rest);
        } else if (field.starts_with("# branch.upstream ")) {
            status.upstream = std::string(field.substr(18));
        } else if (field.starts_with("# branch.ab ")) {
            const auto pieces = GitText::splitDroppingEmpty(field.substr(12), ' ');
            if (pieces.size() == 2) {
                status.ahead = countAfterSign(pieces[0]);
                status.behind = countAfterSign(pieces[1]);
            }
        } else if (field.starts_with("1 ")) {
            // An ordinary change has eight items before its path. The letters in pieces[1] stand
            // for the index and the work tree: AM is a new file edited since, and counts as added.
            const auto pieces = splitPieces(field, 9);
            if (pieces.size() == 9 && pieces[8].starts_with(prefix) && pieces[1].size() >= 2) {
                const char x = pieces[1][0], y = pieces[1][1];
                if (x == 'A' && y == 'D') {
                    // Added to the index, then deleted from disk: nothing to show.
                } else if (x == 'A') {
                    add(pieces[8], GitChange::Kind::added);
                } else if (x == 'D' || y == 'D') {
                    add(pieces[8], GitChange::Kind::deleted);
                } else {
                    add(pieces[8], GitChange::Kind::modified);
                }
            }
        } else if (field.starts_with("2 ")) {
            const auto pieces = splitPieces(field, 10);
            if (pieces.size() == 10) {
                // With -z the old path of a rename is a field of its own, right after the record.
                const std::string_view oldPath = index + 1 < fields.size() ? fields[index + 1] : std::string_view();
                const char y = pieces[1].size() >= 2 ? pieces[1][1] : '.';
                // A y of D means the file has gone from disk since the rename, so its new path is
                // left out.
                if (pieces[9].starts_with(prefix) && y != 'D')
                    add(pieces[9], GitChange::Kind::added);
                if (oldPath.starts_with(prefix))
                    add(oldPath, GitChange::Kind::deleted);
                // Steps over the old path too; read as a record, a path starting with "? " would
                // show up as a new file.
                next = index + 2;
            }
        } else if (field.starts_with("u ")) {
            // An unmerged record describes three stages, hence ten items before the path.
            const auto pieces = splitPieces(field, 11);
            if (pieces.size() == 11 && pieces[10].starts_with(prefix))
                add(pieces[10], GitChange::Kind::conflicted);
        } else if (field.starts_with("? ")) {
            const auto path = field.substr(2);
            if (path.starts_with(prefix))
                add(path, GitChange::Kind::added);
        }
        index = next;
    }
    return status;
}

} // namespace

GitStatus GitStatus::parse(const std::vector<std::string>& fields, std::string_view prefix)
{
    return parseFields(std::vector<std::string_view>(fields.begin(), fields.end()), prefix);
}

GitStatus GitStatus::parseOutput(std::string_view output, std::string_view prefix)
{
    // A hundred thousand new files are as many fields: they are read in place, not copied one
    // by one, and the text is checked (and repaired) once as a whole.
    std::string repaired;
    // Most of a listing is ASCII, which is checked eight bytes at a time.
    if (!KelvorPlatform::isASCII(output) && !KelvorPlatform::isValidUTF8(output)) {
        // repaired is declared outside this block because output, and the field views cut from it,
        // point into it until parsing is done.
        repaired = KelvorPlatform::repairedUTF8(output);
        output = repaired;
    }
    std::vector<std::string_view> fields;
    // There is one more field than NULs: "a", NUL, "b", NUL gives three, the last one empty. An
    // empty field matches no record type.
    fields.reserve(static_cast<std::size_t>(std::count(output.begin(), output.end(), '\0')) + 1);
    std::size_t start = 0;
    for (;;) {
        const auto end = output.find('\0', start);
        fields.push_back(output.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return parseFields(fields, prefix);
}

} // namespace TrevixKit
