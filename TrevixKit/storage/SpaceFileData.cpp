#include <TrevixKit/storage/SpaceFileData.h>

#include <TrevixKit/model/JSONWriter.h>

namespace TrevixKit {

KelvorPlatform::Bytes spaceFileBytes(const JSONValue& value)
{
    JSONWriter::Options options;
    options.prettyPrinted = true;
    options.sortedKeys = true;
    options.escapeSlashes = false;
    auto text = JSONWriter::write(value, options);
    text += '\n';
    return KelvorPlatform::Bytes(text.begin(), text.end());
}

KelvorPlatform::Bytes spaceFileData(const Item& item)
{
    return spaceFileBytes(item.encode(CodingOptions::spaceFile()));
}

KelvorPlatform::Bytes spaceFileData(const VariableEnvironment& environment)
{
    return spaceFileBytes(environment.encode(CodingOptions::spaceFile()));
}

KelvorPlatform::Bytes spaceFileData(const SpaceLayout::CollectionSettings& settings)
{
    return spaceFileBytes(settings.encode(CodingOptions::spaceFile()));
}

KelvorPlatform::Bytes spaceFileData(const LocalValues& values)
{
    return spaceFileBytes(values.encode(CodingOptions::spaceFile()));
}

KelvorPlatform::Bytes spaceFileData(const std::map<std::string, long long>& marker)
{
    JSONObject object;
    for (const auto& [key, value] : marker)
        object.set(key, value);
    return spaceFileBytes(JSONValue(std::move(object)));
}

} // namespace TrevixKit
