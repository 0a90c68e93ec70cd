#pragma once
#include <TrevixKit/git/GitStatus.h>
#include <design/Shade.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>

// The change letters and marks the git views and the sidebar share. Qt-free, so each
// decision is tested as a table; the views only draw them.
namespace KelvorTrevix {

// How a change letter looks: its letter on a rounded square.
struct ChangeLetterLook {
    std::string letter;              // "A", "M", "D", "!"
    KelvorDesign::Shade colour;      // of the letter
    KelvorDesign::Shade fill;        // of the square
    double fillOpacity = 1.0;
    std::string help;                // tooltip and accessible name
    std::string identifier;          // "change." and the letter
    bool operator==(const ChangeLetterLook&) const = default;
};
ChangeLetterLook changeLetterLook(TrevixKit::GitChange::Kind);

// A closed container that holds uncommitted changes.
struct ContainerPencil {
    bool operator==(const ContainerPencil&) const = default;
};
// What the mark at the end of a sidebar row shows: nothing, the row's own change letter, or
// the pencil of a closed container whose children changed.
using ChangeMarkChoice = std::variant<std::monostate, TrevixKit::GitChange::Kind, ContainerPencil>;
ChangeMarkChoice changeMarkChoice(const std::map<std::string, TrevixKit::GitChange::Kind>& letters,
                                  const std::set<std::string>& changedContainers, const std::string& id, bool isOpen);
// The tooltip and accessible name of the pencil.
std::string containerPencilHelp();

} // namespace KelvorTrevix
