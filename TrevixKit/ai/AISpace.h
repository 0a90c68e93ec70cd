#pragma once
#include <TrevixKit/ai/AIJSON.h>
#include <TrevixKit/model/Forward.h>

namespace TrevixKit {

// How the AI link shows the open space to AI apps.
struct AISpace {
    // {"key", then "file" (its src) for a file row or "value", then "enabled": false only
    // when the row is switched off}.
    [[nodiscard]] static AIJSON rowObject(const KeyValue& row);
};

} // namespace TrevixKit
