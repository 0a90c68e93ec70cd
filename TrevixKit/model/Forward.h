#pragma once
// Forward declarations of the collection and request model.
namespace KelvorJSON {
class JSONValue;
} // namespace KelvorJSON

namespace TrevixKit {
using KelvorJSON::JSONValue;
struct CodingOptions;
struct KeyValue;
struct RequestURL;
struct URLParts;
struct RequestBody;
struct Auth;
struct Event;
struct ProtocolProfileBehavior;
struct Request;
struct Item;
struct Collection;
struct VariableEnvironment;
struct LocalValues;
struct Connection;
} // namespace TrevixKit
