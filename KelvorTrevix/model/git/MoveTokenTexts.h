#pragma once
// The move-token sheet's texts and name rules, without widgets.
#include <TrevixKit/execution/WrittenSecrets.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace KelvorTrevix::MoveTokenTexts {

// Where a written value sits: "Bearer Token · token", "Header · Authorization",
// "Handshake · key".
std::string tokenPlaceLabel(const TrevixKit::WrittenSecrets::Finding::Place& place);
using Places = std::vector<TrevixKit::WrittenSecrets::Finding::Place>;
// Whether every place is a Basic-auth password: the sheet then speaks of passwords, not tokens.
bool onlyPasswords(const Places& places);
// The sheet's words for that many written tokens.
std::string title(std::size_t places);
std::string explanation(std::size_t places, std::size_t environments);
std::string pickerTitle(std::size_t places);
std::string moveButton(std::size_t places);
// The same for these places, a password called a password.
std::string title(const Places& places);
std::string explanation(const Places& places, std::size_t environments);
std::string pickerTitle(const Places& places);
std::string moveButton(const Places& places);
// Under the picker when there are two or more environments.
std::string otherEnvironmentsNote(std::size_t places);
// Why the names can't be used: the first broken rule; none for an empty list.
std::optional<std::string> nameProblem(const std::vector<std::string>& names);
std::string replaceWarning(const std::string& name, const std::string& environment);
// Spaces and tabs off both ends of every name.
std::vector<std::string> trimmedNames(const std::vector<std::string>& names);

} // namespace KelvorTrevix::MoveTokenTexts
