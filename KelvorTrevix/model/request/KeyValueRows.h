#pragma once
#include <TrevixKit/model/KeyValue.h>

#include <platform/UUID.h>

#include <string>
#include <vector>

namespace KelvorTrevix {

// The row logic of the one key/value table editor: rows are found by id, never by position,
// and the empty draft row below the rows becomes a real row on its first non-blank write,
// keeping its id so editing goes on in the same field.
namespace KeyValueRows {

// The row with the id, or a blank switched-on row carrying it (the draft, or a row just deleted).
TrevixKit::KeyValue read(const std::vector<TrevixKit::KeyValue>& rows, const KelvorPlatform::UUID& id);
// What a write did to the rows. Appended: the draft then needs a new id.
enum class Written { nothing, replaced, appended };
// Replaces the row with the value's id, unless it holds the same bytes already; when there is
// none, appends the value unless it is blank (and not a file row). A write that did nothing is
// no edit: its owner marks nothing unsaved and records no undo step.
Written write(std::vector<TrevixKit::KeyValue>& rows, const TrevixKit::KeyValue& value);
// Removes every row with the id, keeping the order of the others.
void remove(std::vector<TrevixKit::KeyValue>& rows, const KelvorPlatform::UUID& id);

// The text/file menu: "Text" writes the type "text" and drops the file; "File" the type "file".
void setFile(TrevixKit::KeyValue&, bool isFile);
// A chosen file: its path, and the key "file" when the key is empty.
void chooseFile(TrevixKit::KeyValue&, std::string path);
// An emptied description is absent, not empty.
void setDescription(TrevixKit::KeyValue&, std::string text);

// The Type column: "Secret" for secret rows, "Default" for any other type or none.
bool showsSecret(const TrevixKit::KeyValue&);
// "File" or "Text" on the text/file menu button.
std::string fileMenuLabel(const TrevixKit::KeyValue&);
// The file button: the file's name, or "Select File".
std::string fileButtonLabel(const TrevixKit::KeyValue&);
// Whether the file button warns that the chosen file can't be read: the send would refuse it
// (gone, not a regular file, or not readable). Looks the path up without opening it.
bool warnsOfUnreadableFile(const std::string& src);

} // namespace KeyValueRows

} // namespace KelvorTrevix
