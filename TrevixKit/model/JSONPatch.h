#pragma once
// The collection model's name for the JSON module's layout-keeping patch (JSONSource::Patch).
#include <TrevixKit/model/JSONSource.h>
#include <json/JSONPatch.h>
