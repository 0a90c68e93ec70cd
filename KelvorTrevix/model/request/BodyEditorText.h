#pragma once
#include <TrevixKit/model/RequestBody.h>

#include <string>

namespace KelvorTrevix {

// The titles and actions of the request body editor.
namespace BodyEditorText {

// "none", "form-data", "x-www-form-urlencoded", "raw", "binary", "GraphQL".
std::string title(TrevixKit::RequestBody::Mode);
// "Text", "JavaScript", "JSON", "HTML", "XML".
std::string title(TrevixKit::RequestBody::Language);
// Beautify shows only for raw JSON, and is enabled when the formatter takes the text.
bool showsBeautify(const TrevixKit::RequestBody&);
bool canBeautify(const TrevixKit::RequestBody&);
// Re-indents the raw text with 2 spaces per level; text the formatter refuses stays.
void beautify(TrevixKit::RequestBody&);
// The binary mode's button: the file's name, or "Select File".
std::string fileButtonLabel(const TrevixKit::RequestBody&);

} // namespace BodyEditorText

} // namespace KelvorTrevix
