#pragma once
#include <TrevixKit/execution/WrittenSecrets.h>
#include <TrevixKit/model/Collection.h>
#include <TrevixKit/model/KeyValue.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Moving tokens and passwords written in an item into secret variables: the item keeps
// "{{name}}" references, the values go to variable rows of type "secret", whose values the
// space's save keeps in the keyring. Pure functions on the model's values.
namespace KelvorTrevix::TokenMove {

// Puts "{{name}}" in place of the written value at each finding (finding i gets names[i]);
// gives the value each replacement took out, none where the place holds no written value.
std::vector<std::optional<std::string>> replaceWrittenValues(const std::vector<TrevixKit::WrittenSecrets::Finding>& findings,
                                                             const std::vector<std::string>& names, const std::string& itemID,
                                                             TrevixKit::Collection& collection);
// Lower-case words joined by "_": "X-Api-Key" gives "x_api_key", "accessToken" "access_token".
std::string snakeCaseName(std::string_view text);
// The base name suggested for a place.
std::string baseName(const TrevixKit::WrittenSecrets::Finding::Place& place, std::size_t places);
// Makes the row of that name a secret variable holding the value (when given), or appends one.
void setSecretVariable(const std::string& name, const std::optional<std::string>& value, std::vector<TrevixKit::KeyValue>& rows);

} // namespace KelvorTrevix::TokenMove
