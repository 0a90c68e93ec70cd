#pragma once
// The collection model's names for the JSON module's JSONWriter.
#include <TrevixKit/model/JSONValue.h>
#include <json/JSONWriter.h>

namespace TrevixKit {
using KelvorJSON::JSONWriter;
using KelvorJSON::JSONWriteError;
} // namespace TrevixKit
