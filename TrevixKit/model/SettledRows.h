#pragma once
#include <TrevixKit/model/KeyValue.h>

#include <vector>

namespace TrevixKit {

// Rows as a file that can't tell an empty text or a plain row type from their absence gives
// them back: empty descriptions and content types as none, a type only when "secret". Any thread.
std::vector<KeyValue> settledRows(std::vector<KeyValue> rows);

} // namespace TrevixKit
