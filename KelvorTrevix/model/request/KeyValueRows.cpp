/*
 * Edits a table's rows in a vector that the caller owns, matching them by id. An editor reads a
 * row as a copy, changes that copy with the row setters, and hands it back to write(), which
 * compares it with the stored row and reports whether anything changed. The label functions only
 * read a row.
 */
#include <KelvorTrevix/model/request/KeyValueRows.h>

#include <TrevixKit/execution/BodyReader.h>
#include <platform/Translate.h>

#include <algorithm>

using KelvorPlatform::tr;
using TrevixKit::KeyValue;

namespace KelvorTrevix::KeyValueRows {

KeyValue read(const std::vector<KeyValue>& rows, const KelvorPlatform::UUID& id)
{
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const KeyValue& row) { return row.id == id; });
    if (found != rows.end())
        return *found;
    KeyValue blank;
    blank.id = id;
    return blank;
}

Written write(std::vector<KeyValue>& rows, const KeyValue& value)
{
    // Finds the first row with the id; remove(), by contrast, erases all that share it.
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const KeyValue& row) { return row.id == value.id; });
    if (found != rows.end()) {
        if (found->sameBytes(value))
            return Written::nothing;
        *found = value;
        return Written::replaced;
    }
    // A blank draft is not stored, so merely visiting the empty row adds nothing. A file row
    // counts even while blank, because choosing "File" is itself an edit that must survive.
    if (value.isBlank() && !value.isFile())
        return Written::nothing;
    rows.push_back(value);
    return Written::appended;
}

void remove(std::vector<KeyValue>& rows, const KelvorPlatform::UUID& id)
{
    std::erase_if(rows, [&](const KeyValue& row) { return row.id == id; });
}

void setFile(KeyValue& row, bool isFile)
{
    row.type = isFile ? "file" : "text";
    // Only the switch to text drops the path; switching to file keeps whatever path the row has.
    if (!isFile)
        row.src.reset();
}

void chooseFile(KeyValue& row, std::string path)
{
    row.src = std::move(path);
    // A key already typed is kept: "avatar" stays "avatar", while an empty key becomes "file".
    if (row.key.empty())
        row.key = "file";
}

void setDescription(KeyValue& row, std::string text)
{
    if (text.empty())
        row.description.reset();
    else
        row.description = std::move(text);
}

bool showsSecret(const KeyValue& row)
{
    return row.isSecret();
}

std::string fileMenuLabel(const KeyValue& row)
{
    return row.isFile() ? tr("File") : tr("Text");
}

std::string fileButtonLabel(const KeyValue& row)
{
    if (!row.src)
        return tr("Select File");
    const auto slash = row.src->rfind('/');
    return slash == std::string::npos ? *row.src : row.src->substr(slash + 1);
}

bool warnsOfUnreadableFile(const std::string& src) { return !TrevixKit::isSendableBodyFile(src); }

} // namespace KelvorTrevix::KeyValueRows
