#pragma once
#include <TrevixKit/model/KeyValue.h>
#include <TrevixKit/v3/YAMLTree.h>

#include <optional>
#include <string>
#include <string_view>

// Node builders the Collection v3 writers share. Each takes the old node of the same key, so
// a value that did not change keeps its node, and with it its quoting and style. Any thread.
namespace TrevixKit::CollectionV3 {

// The old node when it is a scalar whose text (empty when tagged null) is `text`, else a new
// string scalar.
YAMLTree textNode(std::string_view text, const YAMLTree* old);

} // namespace TrevixKit::CollectionV3
