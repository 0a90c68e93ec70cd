/*
 * Builds the marker's one-member JSON object and hands it to the shared space-file writer.
 */
#include <TrevixKit/storage/SpaceFileData.h>

#include <TrevixKit/model/JSONWriter.h>

namespace TrevixKit {

std::string spaceMarkerData()
{
    JSONObject object;
    object.set("format", 1);
    return JSONWriter::spaceFileData(JSONValue(std::move(object)));
}

} // namespace TrevixKit
