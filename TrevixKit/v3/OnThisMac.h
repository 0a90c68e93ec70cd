#pragma once
#include <TrevixKit/connections/Connection.h>
#include <TrevixKit/model/CodingOptions.h>
#include <TrevixKit/model/Item.h>
#include <TrevixKit/model/JSONValue.h>
#include <TrevixKit/model/KeyValue.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TrevixKit::CollectionV3 {

// The values of one item that a Collection v3 file has no place for, kept on this computer
// instead of in the shared files: connection settings outside the settings table, the Socket.IO
// handshake payload and acknowledgement time-outs, the composed message, gRPC .proto files and
// a folder's variables. Pure; any thread.
struct OnThisMac {
    std::map<std::string, JSONValue> settings;
    std::string handshakePayload;
    std::vector<std::string> protoFiles;
    std::map<std::string, double> ackTimeouts;   // seconds by saved message name, when not 5
    std::optional<ConnectionMessage> message;
    std::vector<KeyValue> variables;

    // The empty record.
    OnThisMac() = default;
    // The record of an item; none when it has nothing to keep.
    static std::optional<OnThisMac> of(const Item& item);
    // The item with the record's values put back.
    Item apply(Item item) const;

    // Whether a connection setting stays on this computer.
    static bool keepsSetting(std::string_view name, Connection::Kind kind);
    // Whether the change from `before` to `after` lies wholly in values kept on this computer.
    static bool matches(const Item& before, const Item& after);

    // The JSON object: every key written ("message" only with a message). Reading takes a
    // missing or null key as empty; a value of the wrong JSON type throws.
    JSONValue encode(const CodingOptions& options) const;
    static OnThisMac decode(const JSONValue& json, const CodingOptions& options);

    bool isEmpty() const { return *this == OnThisMac(); }
    bool operator==(const OnThisMac&) const;
};

// "Saved on this computer. These settings have no place in a Collection v3 file, so teammates
// don’t get them."
std::string savedOnThisComputerNotice();

} // namespace TrevixKit::CollectionV3

template<>
struct std::hash<TrevixKit::CollectionV3::OnThisMac> {
    std::size_t operator()(const TrevixKit::CollectionV3::OnThisMac&) const noexcept;
};
