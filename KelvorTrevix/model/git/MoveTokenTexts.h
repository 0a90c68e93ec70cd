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
std::string title(std::size_t places);
// The same for these places: a Basic-auth password is called a password.
std::string title(const std::vector<TrevixKit::WrittenSecrets::Finding::Place>& places);
std::string explanation(std::size_t places, std::size_t environments);
std::string pickerTitle(std::size_t places);
// Under the picker when there are two or more environments.
std::string otherEnvironmentsNote(std::size_t places);
std::string moveButton(std::size_t places);
// Why the names can't be used: the first broken rule; none for an empty list.
std::optional<std::string> nameProblem(const std::vector<std::string>& names);
std::string replaceWarning(const std::string& name, const std::string& environment);
// Spaces and tabs off both ends of every name.
std::vector<std::string> trimmedNames(const std::vector<std::string>& names);

} // namespace KelvorTrevix::MoveTokenTexts
