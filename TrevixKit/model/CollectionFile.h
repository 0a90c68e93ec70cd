#pragma once
#include <TrevixKit/model/Collection.h>
#include <TrevixKit/model/VariableEnvironment.h>
#include <platform/Error.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TrevixKit {

// Reads and writes the Collection v2.1 files and environment files of a team space,
// working on the text itself: a save rewrites only what changed and keeps everything else
// byte for byte, members unknown to the model included. Gives items of such files ids
// that stay the same from one read to the next. Bytes in and out are UTF-8 file contents.
// Holds no state; any thread.
class CollectionFile {
public:
    // A list of the file holds entries the model could not read, so a change to that list
    // could lose them.
    class UnreadableRows final : public KelvorPlatform::Error {
    public:
        enum class What { variables, scripts, rows };
        explicit UnreadableRows(What what, std::optional<std::string> itemName = std::nullopt, std::string field = {})
            : m_what(what), m_itemName(std::move(itemName)), m_field(std::move(field)) {}
        What kind() const { return m_what; }
        const std::optional<std::string>& itemName() const { return m_itemName; }   // none: the collection's own list
        const std::string& field() const { return m_field; }                        // the member, for an item's list
        std::string description() const override;

    private:
        What m_what;
        std::optional<std::string> m_itemName;
        std::string m_field;
    };

    class HasConnections final : public KelvorPlatform::Error {
    public:
        std::string description() const override;
    };

    // Another collection file from which items may have moved into the one being written.
    struct OtherFile {
        std::string bytes;
        Collection collection;   // as last read from it
    };

    // The collection with its ids settled from the file's tree and path.
    static Collection read(std::string_view bytes, std::string_view path);
    // The new bytes of the file that base was read from, now holding collection.
    static std::string write(const Collection& collection, std::string_view over, const Collection& base,
                             const std::vector<OtherFile>& others = {});
    static std::string newFile(const Collection& collection);
    // The newly read version with the ids of the earlier one carried over.
    static Collection carryIDs(const Collection& earlier, const Collection& newer);

    static VariableEnvironment readEnvironment(std::string_view bytes, std::string_view path);
    static std::string writeEnvironment(const VariableEnvironment& environment, std::string_view over,
                                        const VariableEnvironment& base);
    static std::string newEnvironmentFile(const VariableEnvironment& environment);

    // Single records of a space folder, read with the space-file flag.
    static VariableEnvironment decodeEnvironment(std::string_view bytes);
    static Item decodeItem(std::string_view bytes);

    // Every item's id mapped to its item key, the top-level prefix empty.
    static std::map<std::string, std::string> itemKeys(const std::vector<Item>& items);
};

} // namespace TrevixKit
