// The git marks' icons and their review scene: the change letters, the sidebar marks over a
// git model, and the banners.
#include <KelvorTrevix/model/git/GitModel.h>
#include <KelvorTrevix/ui/Areas.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/screens/Screens.h>
#include <KelvorTrevix/ui/git/ChangeMark.h>
#include <KelvorTrevix/ui/git/GitText.h>
#include <KelvorTrevix/ui/git/GitViewsArea.h>
#include <KelvorTrevix/ui/shared/Banner.h>
#include <KelvorTrevix/ui/shared/ChangeLetter.h>
#include <KelvorTrevix/ui/shared/SurfaceWidget.h>
#include <platform/Translate.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <string_view>

namespace KelvorTrevix::ui {
namespace {

using ChangeKind = TrevixKit::GitChange::Kind;

// The git model's own sentences, translated as it translates them (the libraries' catalogue
// holds them).
constexpr std::string_view openMerge = "A merge is still open: commit it in your editor or in a terminal first.";
// %1 is the commit count and %2 the place pushed to; the scene fills them with its own two
// strings, in that order.
constexpr std::string_view pushedCommits = "Pushed %1 commits to %2.";

// One line of the made-up tree: an arrow for open or closed, the name, then a stretch that pushes
// the mark to the right edge. The mark is given id and isOpen, not the name, so the drawn text can
// be anything while id has to match a key set on the model.
QWidget* sidebarRow(GitModel& git, const QString& name, const std::string& id, bool isOpen, int depth)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    // Sixteen pixels of indent per level on top of the base margin of 8: depth 0 starts at 8,
    // depth 1 at 24 and depth 2 at 40.
    layout->setContentsMargins(8 + depth * 16, 2, 8, 2);
    layout->addWidget(new QLabel((isOpen ? QStringLiteral("▾ ") : QStringLiteral("▸ ")) + name));
    layout->addStretch(1);
    layout->addWidget(new ChangeMark(git, id, isOpen));
    return row;
}

// Draws a whole window from states written by hand, so the marks and banners show side by side
// without a repository.
QWidget* marks(Stage& stage)
{
    auto* window = new SurfaceWidget;
    window->setObjectName(QStringLiteral("git.marks"));
    stage.context().window = window;

    GitModel::Options options;
    // No git program is offered to the model, so what the marks show comes from the two sets of
    // values written next.
    options.findGit = [] { return std::optional<std::filesystem::path>(); };
    auto git = GitModel::create(stage.model(), std::move(options));
    // The keys are the ids handed to sidebarRow below. orders stands both here and among the
    // changed containers, while admin and reports stand only there, so those two rows differ by
    // closed or open alone.
    git->letters.set({{"orders", ChangeKind::added}, {"create", ChangeKind::modified}, {"old", ChangeKind::deleted}, {"clash", ChangeKind::conflicted}});
    git->changedContainers.set({"orders", "admin", "reports"});
    // The window keeps the model alive for as long as its marks watch it.
    QObject::connect(window, &QObject::destroyed, [git] {});

    auto* column = new QVBoxLayout(window);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(14);

    auto* letters = new QHBoxLayout;
    letters->setSpacing(10);
    for (ChangeKind kind : {ChangeKind::added, ChangeKind::modified, ChangeKind::deleted, ChangeKind::conflicted}) {
        auto* letter = new ChangeLetter(kind);
        letters->addWidget(letter);
        // The legend's words are read from the letter's own tooltip, so the two can't drift apart.
        auto* help = new QLabel(letter->toolTip());
        help->setTextFormat(Qt::PlainText);
        letters->addWidget(help);
        letters->addSpacing(8);
    }
    letters->addStretch(1);
    column->addLayout(letters);

    auto* tree = new QVBoxLayout;
    tree->setSpacing(0);
    tree->addWidget(sidebarRow(*git, QStringLiteral("Orders"), "orders", true, 0));          // its own letter, open
    tree->addWidget(sidebarRow(*git, QStringLiteral("Admin"), "admin", false, 1));           // closed: the pencil
    tree->addWidget(sidebarRow(*git, QStringLiteral("Reports"), "reports", true, 1));        // open: nothing
    tree->addWidget(sidebarRow(*git, QStringLiteral("Create order"), "create", false, 2));
    tree->addWidget(sidebarRow(*git, QStringLiteral("Old order"), "old", false, 2));
    tree->addWidget(sidebarRow(*git, QStringLiteral("Merge clash"), "clash", false, 2));
    // The id same is in neither of the model's sets, so this row stands for an item without
    // changes.
    tree->addWidget(sidebarRow(*git, QStringLiteral("Unchanged"), "same", false, 2));
    auto* sidebar = new QWidget;
    sidebar->setLayout(tree);
    sidebar->setFixedWidth(300);
    column->addWidget(sidebar);

    column->addWidget(new Banner(Banner::Style::warn, "exclamationmark.triangle",
                                 QString::fromStdString(KelvorPlatform::tr(openMerge))));
    // The text carries a tag, so the scene also shows what the banner does with markup in a
    // message.
    column->addWidget(new Banner(Banner::Style::bad, "xmark.octagon",
                                 QStringLiteral("<b>fatal</b>: unable to access 'https://example.test/shop.git/': "
                                                "Could not resolve host: example.test")));
    auto* pushed = new QWidget;
    auto* pushedLayout = new QHBoxLayout(pushed);
    pushedLayout->setContentsMargins(0, 0, 0, 0);
    auto* pushedText = new QLabel(QString::fromStdString(KelvorPlatform::tr(pushedCommits, {"3", "GitHub"})));
    pushedText->setTextFormat(Qt::PlainText);
    pushedLayout->addWidget(pushedText);
    pushedLayout->addStretch(1);
    pushedLayout->addWidget(new QPushButton(GitText::tr("Show Commits")));
    column->addWidget(new Banner(Banner::Style::ok, "checkmark.circle", pushed));
    column->addStretch(1);
    return window;
}

} // namespace

KT_UI_AREA(git)
{
    // Names used by this interface stand on the left, names from the desktop's icon theme on the
    // right.
    Icons::add("git", {
                          {"pencil", "document-edit-symbolic"},
                          {"xmark.octagon", "dialog-error-symbolic"},
                          {"checkmark.circle", "emblem-ok-symbolic"},
                      });
    // Both scenes run the same builder, so they differ in appearance alone and a row added to
    // marks turns up in each.
    registerScene("git", {"git-marks", marks, Appearance::light, QSize(760, 400)});
    // The banners dark: the warn one most of all, whose orange must read on the dark surface.
    registerScene("git", {"git-marks-dark", marks, Appearance::dark, QSize(760, 400)});
    registerGitSheetScenes();
    registerGitViews();
}

} // namespace KelvorTrevix::ui
