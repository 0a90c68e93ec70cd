/*
 * Turns git changes into plain values that views can show: changeLetterLook() gives a change kind
 * its letter, colours and tooltip, and changeMarkChoice() picks which mark a row carries. Neither
 * keeps any state between calls.
 */
#include <KelvorTrevix/model/git/GitMarkTexts.h>

#include <platform/Translate.h>

namespace KelvorTrevix {

using KelvorDesign::Shade;
using Kind = TrevixKit::GitChange::Kind;

ChangeLetterLook changeLetterLook(Kind kind)
{
    const auto look = [](std::string letter, Shade colour, Shade fill, double opacity, std::string help) {
        // Built before the return moves the letter away: "M" gives "change.M".
        std::string identifier = "change." + letter;
        return ChangeLetterLook {std::move(letter), colour, fill, opacity, std::move(help), std::move(identifier)};
    };
    switch (kind) {
    case Kind::added: return look("A", Shade::green, Shade::green, 0.14, KelvorPlatform::tr("New, never committed"));
    case Kind::modified: return look("M", Shade::orange, Shade::orange, 0.14, KelvorPlatform::tr("Changed, not committed"));
    case Kind::deleted: return look("D", Shade::red, Shade::red, 0.14, KelvorPlatform::tr("Deleted, not committed"));
    case Kind::conflicted: return look("!", Shade::white, Shade::red, 1.0, KelvorPlatform::tr("In conflict"));
    }
    // A kind outside the cases gets an empty look, without letter, tooltip or identifier.
    return {};
}

ChangeMarkChoice changeMarkChoice(const std::map<std::string, Kind>& letters, const std::set<std::string>& changedContainers,
                                  const std::string& id, bool isOpen)
{
    // An item's own letter wins over the pencil, even for a closed container listed as changed.
    if (const auto found = letters.find(id); found != letters.end())
        return found->second;
    // An open container shows no pencil: its changed children show their own marks.
    if (!isOpen && changedContainers.contains(id))
        return ContainerPencil {};
    return std::monostate {};
}

std::string containerPencilHelp()
{
    return KelvorPlatform::tr("Contains changes not committed yet");
}

} // namespace KelvorTrevix
