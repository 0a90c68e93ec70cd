#pragma once
// The collection model's names for the JSON module's JSONValue.
#include <json/JSONValue.h>

namespace TrevixKit {
using KelvorJSON::JSONValue;
using KelvorJSON::JSONObject;
using KelvorJSON::JSONArray;
} // namespace TrevixKit
