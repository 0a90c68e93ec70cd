/*
 * Shows at most one mark for a row: a change letter, a pencil, or nothing. Both child widgets are
 * made once and kept; refresh asks changeMarkChoice which one applies and only switches their
 * visibility. It runs at the end of construction, when the row opens or closes, and when the git
 * model's letters or changed containers change.
 */
#include <KelvorTrevix/model/git/GitMarkTexts.h>
#include <KelvorTrevix/model/git/GitModel.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/git/ChangeMark.h>
#include <KelvorTrevix/ui/shared/ChangeLetter.h>
#include <KelvorTrevix/ui/shared/SymbolView.h>

#include <QHBoxLayout>

namespace KelvorTrevix::ui {

namespace {
constexpr int pencilSize = 12;   // caption size
}

ChangeMark::ChangeMark(GitModel& git, std::string id, bool isOpen, QWidget* parent)
    : QWidget(parent)
    , m_git(git)
    , m_id(std::move(id))
    , m_isOpen(isOpen)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    // The kind given here is only a start value; the refresh at the end of the constructor sets
    // the real one or hides the letter.
    m_letter = new ChangeLetter(TrevixKit::GitChange::Kind::modified, this);
    m_pencil = new SymbolView("pencil", pencilSize, KelvorDesign::Shade::orange, this);
    const QString help = QString::fromStdString(containerPencilHelp());
    m_pencil->setToolTip(help);
    m_pencil->setAccessibleName(help);
    m_pencil->setObjectName(QStringLiteral("change.pencil"));
    layout->addWidget(m_letter);
    layout->addWidget(m_pencil);

    observe(this, git.letters.changed, [this] { refresh(); });
    observe(this, git.changedContainers.changed, [this] { refresh(); });
    refresh();
}

void ChangeMark::setOpen(bool isOpen)
{
    m_isOpen = isOpen;
    refresh();
}

void ChangeMark::refresh()
{
    const ChangeMarkChoice choice = changeMarkChoice(m_git.letters.get(), m_git.changedContainers.get(), m_id, m_isOpen);
    const auto* kind = std::get_if<TrevixKit::GitChange::Kind>(&choice);
    if (kind)
        m_letter->setKind(*kind);
    // With no letter to show, the widget keeps its last kind while hidden.
    m_letter->setVisible(kind != nullptr);
    m_pencil->setVisible(std::holds_alternative<ContainerPencil>(choice));
}

} // namespace KelvorTrevix::ui
