// The git views' slots and the toolbar's scene.
#include <KelvorTrevix/ui/git/GitViewsArea.h>

#include <KelvorTrevix/model/AppModel.h>
#include <KelvorTrevix/model/GitModel.h>
#include <KelvorTrevix/ui/Icons.h>
#include <KelvorTrevix/ui/Screens.h>
#include <KelvorTrevix/ui/Slots.h>
#include <KelvorTrevix/ui/git/GitSheets.h>
#include <KelvorTrevix/ui/git/GitToolbar.h>
#include <KelvorTrevix/ui/shared/SurfaceWidget.h>

#include <QLabel>
#include <QVBoxLayout>

namespace KelvorTrevix::ui {
namespace {

std::shared_ptr<GitModel> sceneGit(Stage& stage, QObject* owner)
{
    GitModel::Options options;
    options.findGit = [] { return std::optional<std::filesystem::path>(); };
    auto git = GitModel::create(stage.model(), std::move(options));
    QObject::connect(owner, &QObject::destroyed, [git] {});
    return git;
}

QWidget* toolbars(Stage& stage)
{
    auto* window = new SurfaceWidget;
    window->setObjectName(QStringLiteral("git.toolbars"));
    stage.context().window = window;
    auto* column = new QVBoxLayout(window);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(10);
    struct Case {
        const char* caption;
        GitModel::State state;
        std::optional<std::string> branch;
        std::optional<std::string> upstream;
        std::int64_t ahead, behind, code;
        std::optional<GitLink::Operation> operation;
        bool stopped, canSwitch;
    };
    const Case cases[] = {
        {"Up to date", GitModel::State::ready, "main", "origin/main", 0, 0, 0, std::nullopt, false, true},
        {"Not published", GitModel::State::ready, "feature/returns", std::nullopt, 2, 0, 0, std::nullopt, false, true},
        {"Behind and ahead", GitModel::State::ready, "main", "origin/main", 1, 2, 0, std::nullopt, false, true},
        {"Code commits", GitModel::State::ready, "main", "origin/main", 3, 0, 2, std::nullopt, false, false},
        {"Pushing", GitModel::State::ready, "main", "origin/main", 1, 0, 0, GitLink::Operation::push, false, true},
        {"Stopped pull", GitModel::State::ready, std::nullopt, "origin/main", 0, 1, 0, std::nullopt, true, true},
        {"Git missing", GitModel::State::missing, std::nullopt, std::nullopt, 0, 0, 0, std::nullopt, false, false},
    };
    for (const auto& c : cases) {
        auto git = sceneGit(stage, window);
        TrevixKit::GitStatus status;
        status.branch = c.branch;
        status.upstream = c.upstream;
        status.ahead = c.ahead;
        status.behind = c.behind;
        git->status.set(status);
        git->codeCommits.set(c.code);
        git->operation.set(c.operation);
        git->canSwitchBranch.set(c.canSwitch);
        if (c.stopped)
            git->savedPull.set(TrevixKit::PullState {});
        git->state.set(c.state);
        auto* row = new QHBoxLayout;
        auto* caption = new QLabel(QString::fromLatin1(c.caption));
        caption->setFixedWidth(150);
        row->addWidget(caption);
        row->addWidget(new GitToolbar(stage.model(), git));
        row->addStretch(1);
        column->addLayout(row);
    }
    column->addStretch(1);
    return window;
}

} // namespace

void registerGitViews()
{
    Icons::add("git", {
                          {"arrow.up", "go-up-symbolic"},
                          {"arrow.down", "go-down-symbolic"},
                          {"checkmark", "object-select-symbolic"},
                      });
    Slots::setGitToolbarGroup([](ViewContext& context, QWidget* parent) -> QWidget* {
        auto git = gitModelOf(context.model);
        if (!git)
            return new QWidget(parent);
        return new GitToolbar(context.model, git, parent);
    });
    registerScene("git", {"git-toolbar-light", toolbars, Appearance::light, QSize(560, 340)});
    registerScene("git", {"git-toolbar-dark", toolbars, Appearance::dark, QSize(560, 340)});
}

} // namespace KelvorTrevix::ui
