#pragma once
#include <string_view>

namespace TrevixKit {

// The flags that reach every reader and writer of the model's JSON forms. Each has a
// text key (the name other stores use for it); an unknown key reads as false.
struct CodingOptions {
    static constexpr std::string_view isSpaceFileKey = "kelvortrevix.isSpaceFile";
    static constexpr std::string_view collectionV20Key = "kelvortrevix.collectionV20";
    static constexpr std::string_view isExportKey = "kelvortrevix.isExport";

    bool isSpaceFile = false;     // a file of a space folder
    bool collectionV20 = false;   // writing over a file that declares a Collection v2.0 schema
    bool isExport = false;        // writing an environment for export

    bool flag(std::string_view key) const;
    void setFlag(std::string_view key, bool value);

    static CodingOptions spaceFile()
    {
        CodingOptions options;
        options.isSpaceFile = true;
        return options;
    }

    bool operator==(const CodingOptions&) const = default;
};

inline bool CodingOptions::flag(std::string_view key) const
{
    if (key == isSpaceFileKey)
        return isSpaceFile;
    if (key == collectionV20Key)
        return collectionV20;
    if (key == isExportKey)
        return isExport;
    return false;
}

inline void CodingOptions::setFlag(std::string_view key, bool value)
{
    if (key == isSpaceFileKey)
        isSpaceFile = value;
    else if (key == collectionV20Key)
        collectionV20 = value;
    else if (key == isExportKey)
        isExport = value;
}

} // namespace TrevixKit
