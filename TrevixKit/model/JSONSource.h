#pragma once
// The collection model's names for the JSON module's JSONSource.
#include <json/JSONSource.h>

namespace TrevixKit {
using KelvorJSON::JSONSource;
} // namespace TrevixKit
