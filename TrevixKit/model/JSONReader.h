#pragma once
// The collection model's names for the JSON module's JSONReader.
#include <TrevixKit/model/JSONValue.h>
#include <json/JSONReader.h>

namespace TrevixKit {
using KelvorJSON::JSONReader;
using KelvorJSON::JSONReadError;
} // namespace TrevixKit
