// The git views' slots and the toolbar's scene.
#include <KelvorTrevix/ui/git/GitViewsArea.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/model/git/GitModel.h>
#include <KelvorTrevix/model/git/GitPanelTexts.h>
#include <KelvorTrevix/model/request/RequestTab.h>
#include <KelvorTrevix/ui/foundation/ConnectionPaneSlots.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/foundation/Slots.h>
#include <KelvorTrevix/ui/foundation/screens/Screens.h>
#include <KelvorTrevix/ui/git/ChangeRows.h>
#include <KelvorTrevix/ui/git/ChangesPanel.h>
#include <KelvorTrevix/ui/git/ConflictsPage.h>
#include <KelvorTrevix/ui/git/FieldChanges.h>
#include <KelvorTrevix/ui/git/GitSheets.h>
#include <KelvorTrevix/ui/git/GitText.h>
#include <KelvorTrevix/ui/git/GitToolbar.h>
#include <KelvorTrevix/ui/git/HistoryPages.h>
#include <KelvorTrevix/ui/git/RequestGitStrip.h>
#include <KelvorTrevix/ui/git/UncommittedChangesPage.h>
#include <KelvorTrevix/ui/shared/SurfaceWidget.h>
#include <TrevixKit/merge/PullConflict.h>
#include <TrevixKit/v3/CollectionV3.h>
#include <TrevixKit/v3/FileEdit.h>
#include <platform/Translate.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTimer>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <cstdlib>
#include <fstream>
#include <future>

#include <string_view>

namespace KelvorTrevix::ui {

namespace {

// The models' own words, translated as the models translate them (the libraries' catalogue
// holds them), so the scenes read in the chosen language.
constexpr std::string_view couldntReachText = "Couldn’t reach %1";
// The places the model gives an environment's and a collection's settings rows.
constexpr std::string_view environmentsPlaceText = "Environments";
constexpr std::string_view collectionSettingsPlaceText = "Collection settings";
// The scene puts the field's own name after these words and a space, as in “Header added Accept”.
constexpr std::string_view headerAddedText = "Header added";
constexpr std::string_view queryParamRemovedText = "Query param removed";
constexpr std::string_view positionText = "Position";
constexpr std::string_view bodyText = "Body";
constexpr std::string_view openRequestText = "Open Request";
constexpr std::string_view discardChangesText = "Discard Changes…";
// conflicts() fills %1 with the number of entries its page lists: two files and one outside the
// space make 3.
constexpr std::string_view pullStoppedText = "Pull stopped on %1 conflicts. Choose which version to keep.";

} // namespace

// Makes a request item that signs in with a user name and password written in the request itself,
// for the scenes that show the panel with such a request. setValue() takes the value first and the
// key second. The id is the caller's, so that rows and letters can name the same item. The
// function stands outside the unnamed namespace, which would keep it from being linked to from
// elsewhere.
TrevixKit::Item requestWithBasicPassword(std::string id, std::string name, TrevixKit::Request request, std::string user,
                                         std::string password)
{
    TrevixKit::Item item(std::move(name), std::move(request));
    item.id = std::move(id);
    TrevixKit::Auth basic("basic");
    basic.setValue(std::move(user), "username");
    basic.setValue(std::move(password), "password");
    item.request->auth = basic;
    return item;
}

namespace {

// A git model for the scenes that set its values by hand. findGit answers that there is no git, so
// what a scene shows doesn't depend on the git of the computer it runs on. The state, status and
// rows are set by the scene afterwards.
std::shared_ptr<GitModel> sceneGit(Stage& stage, QObject* owner)
{
    GitModel::Options options;
    options.findGit = [] { return std::optional<std::filesystem::path>(); };
    auto git = GitModel::create(stage.model(), std::move(options));
    // The empty lambda is there for its capture: the connection holds a reference to the model
    // until the owner is destroyed, so the model lives at least as long as the scene's window.
    QObject::connect(owner, &QObject::destroyed, [git] {});
    return git;
}

// One row for each case, a caption beside a real toolbar. Each row has a model of its own, since a
// toolbar draws the values of a single model.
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
        // The cases give the three counts in this order: 1, 2, 0 in “Behind and ahead” is one
        // commit ahead, two behind and no code commits.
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
        // A case without a branch, like the stopped pull, leaves the status without one instead of
        // giving it an empty name.
        status.branch = c.branch ? std::optional(outsideName(*c.branch)) : std::nullopt;
        status.upstream = c.upstream ? std::optional(outsideName(*c.upstream)) : std::nullopt;
        status.ahead = c.ahead;
        status.behind = c.behind;
        git->status.set(status);
        git->codeCommits.set(c.code);
        git->operation.set(c.operation);
        git->canSwitchBranch.set(c.canSwitch);
        // An empty PullState will do: the toolbar asks only whether there is one.
        if (c.stopped)
            git->savedPull.set(TrevixKit::PullState {});
        git->state.set(c.state);
        auto* row = new QHBoxLayout;
        auto* caption = new QLabel(QString::fromLatin1(c.caption));
        // The fixed width lines the toolbars up under each other, however long the caption is.
        caption->setFixedWidth(150);
        row->addWidget(caption);
        // Made after the values are set, so the toolbar's first refresh() already draws the case.
        row->addWidget(new GitToolbar(stage.model(), git));
        row->addStretch(1);
        column->addLayout(row);
    }
    column->addStretch(1);
    return window;
}

// The toolbar's branch menu open below its button: branches here (one with changes left on it,
// one only on this computer), one only on the server, and the delete list open beside it. With
// `onlyMain`, the one branch: its header is the menu's widest text.
QWidget* branchMenu(Stage& stage, bool onlyMain)
{
    auto* window = new SurfaceWidget;
    window->setObjectName(QStringLiteral("git.toolbars"));
    stage.context().window = window;
    auto git = sceneGit(stage, window);
    TrevixKit::GitStatus status;
    status.branch = outsideName("main");
    status.upstream = outsideName("origin/main");
    status.behind = 1;
    git->status.set(status);
    git->remote.set(TrevixKit::GitRepository::Remote {outsideName("origin"), outsideName("https://github.com/team/api.git")});
    // The first flag marks the current branch, the second a branch only on the server. fillMenu()
    // sorts by them: main gets the tick, feature/returns and try/pagination can be deleted, and
    // release/2.4 goes to the server's section.
    TrevixKit::GitBranch main {outsideName("main"), true, false, outsideName("origin/main"), 0, 1, 0};
    TrevixKit::GitBranch returns {outsideName("feature/returns"), false, false, outsideName("origin/feature/returns"), 2, 0, 3};
    TrevixKit::GitBranch local {outsideName("try/pagination"), false, false, std::nullopt, 0, 0, 0};
    TrevixKit::GitBranch remote {outsideName("release/2.4"), false, true, std::nullopt, 0, 0, 0};
    if (onlyMain)
        git->branches.set({main});
    else
        git->branches.set({main, returns, local, remote});
    git->canSwitchBranch.set(true);
    git->state.set(GitModel::State::ready);
    auto* column = new QVBoxLayout(window);
    column->setContentsMargins(20, 16, 20, 16);
    auto* row = new QHBoxLayout;
    auto* toolbar = new GitToolbar(stage.model(), git);
    row->addWidget(toolbar);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    // The menu is drawn inside the window, where a screenshot of the window finds it.
    QMenu* menu = toolbar->branchMenu();
    // The menu is empty until this signal runs fillMenu(). Its entries must be there before the
    // size is taken and before the loop looks for the delete list.
    Q_EMIT menu->aboutToShow();
    // The window becomes the menu's parent, and the popup becomes an ordinary child widget. Both
    // calls leave it hidden, so show() comes after them.
    menu->setParent(window);
    menu->setWindowFlags(Qt::Widget);
    menu->adjustSize();
    menu->move(20, 52);
    for (QAction* action : menu->actions()) {
        // The delete list is the one submenu here. With main as the only branch it has no entries
        // and is left closed.
        if (QMenu* sub = action->menu(); sub && !sub->actions().isEmpty()) {
            sub->setParent(window);
            sub->setWindowFlags(Qt::Widget);
            sub->adjustSize();
            // The submenu starts 4 pixels inside the menu's right edge, level with its entry. In a
            // menu 200 wide with the entry's top at 120, it goes to x = 20 + 200 - 4 = 216 and y =
            // 52 + 120 = 172.
            sub->move(20 + menu->width() - 4, 52 + menu->actionGeometry(action).top());
            sub->show();
            sub->raise();
        }
    }
    menu->show();
    // Raised last, the menu covers the submenu's edge where the two overlap.
    menu->raise();
    return window;
}

// A row for the Changes list, placed in the scenes' one collection, c1. Rows that aren't requests,
// such as environments and plain files, leave the method out.
ChangeRow changeRow(std::string id, ChangeRow::Kind kind, TrevixKit::GitChange::Kind letter, std::string name, std::string place,
                    std::optional<std::string> method = std::nullopt)
{
    ChangeRow row;
    row.id = std::move(id);
    row.kind = kind;
    row.letter = letter;
    row.name = outsideName(name);
    row.place = outsideName(place);
    row.method = std::move(method);
    row.collectionID = "c1";
    // Built from row.id, because id was moved from above. For r1 the path is
    // collections/shop/r1.json.
    row.paths = {outsideName("collections/shop/" + row.id + ".json")};
    return row;
}

// The Changes panel over the scene's git model, filling the scene's window.
QWidget* withChangesPanel(Stage& stage, QWidget* window, const std::shared_ptr<GitModel>& git)
{
    // A widget takes one layout, so the window must come here without any.
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ChangesPanel(stage.model(), git));
    return window;
}

// The panel with seven rows, three of them included in the commit, and three commits. With
// `stopped`, the row r3 is a conflict instead of a deletion and the model holds a stopped pull;
// the rest is the same.
QWidget* changesPanel(Stage& stage, bool stopped)
{
    using Kind = TrevixKit::GitChange::Kind;
    auto* window = new SurfaceWidget;
    stage.context().window = window;
    auto git = sceneGit(stage, window);
    TrevixKit::GitStatus status;
    status.branch = outsideName("main");
    status.upstream = outsideName("origin/main");
    status.ahead = 2;
    git->status.set(status);
    git->remote.set(TrevixKit::GitRepository::Remote {outsideName("origin"), outsideName("https://github.com/team/api.git")});
    auto shop = changeRow("c1", ChangeRow::Kind::collection, Kind::modified, "Shop", KelvorPlatform::tr(collectionSettingsPlaceText));
    // One row can stand for several items: here the collection itself, a folder and a request.
    shop.items = {{"c1", TrevixKit::ItemChange::Kind::collection, outsideName("Shop"), std::nullopt, false, false, {}},
                  {"f1", TrevixKit::ItemChange::Kind::folder, outsideName("Orders"), std::nullopt, false, false, {}},
                  {"r9", TrevixKit::ItemChange::Kind::request, outsideName("Cancel order"), std::string("DELETE"), true, false, {}}};
    std::vector<ChangeRow> rows = {
        changeRow("r1", ChangeRow::Kind::request, Kind::modified, "Get user", "Shop › Users", "GET"),
        changeRow("r2", ChangeRow::Kind::request, Kind::added, "Create order", "Shop › Orders", "POST"),
        changeRow("r3", ChangeRow::Kind::request, stopped ? Kind::conflicted : Kind::deleted, "Old report <b>v1</b>", "Shop", "DELETE"),
        changeRow("e1", ChangeRow::Kind::environment, Kind::modified, "Staging", KelvorPlatform::tr(environmentsPlaceText)),
        shop,
        changeRow("README.md", ChangeRow::Kind::other, Kind::modified, "README.md", "README.md"),
        // Underscores, descenders and an accented capital: drawn whole top to bottom.
        changeRow("È_lunga_y.json", ChangeRow::Kind::other, Kind::added, "È_lunga_y.json", "docs/Shop.v2_collection.json"),
    };
    git->rows.set(rows);
    // These are row ids. The four rows not named here stay out of the commit.
    git->included.set({"r1", "r2", "e1"});
    git->summary.set("Point users at the v2 API");
    git->changesOutside.set(3);
    // Commit times are counted back from now, so their age is the same at each run: 5 minutes, 3
    // hours and 30 hours.
    const auto now = std::chrono::system_clock::now();
    std::vector<TrevixKit::GitCommit> commits(3);
    commits[0] = {"a1b2c3d4e5f6", outsideName("Ada Lovelace"), "ada@example.test", now - std::chrono::minutes(5), {"p"}, outsideName("Add orders"), {"x", "y"}};
    // Two parents make this one a merge.
    commits[1] = {"b1b2c3d4e5f6", outsideName("Teammate"), "t@example.test", now - std::chrono::hours(3), {"p", "q"}, outsideName("Merge branch 'main'"), {}};
    commits[2] = {"c1b2c3d4e5f6", outsideName("Grace Brewster Hopper"), "g@example.test", now - std::chrono::hours(30), {"p"}, outsideName("Start"), {"x"}};
    git->commits.set(commits);
    // Names commits[0] by its id, so the two strings have to stay the same.
    git->unpushed.set({"a1b2c3d4e5f6"});
    git->commitsNotShown.set(1);
    if (stopped) {
        TrevixKit::PullState pull;
        // One conflict with its details left empty; the page that lists them isn't part of this
        // scene.
        pull.conflicts.resize(1);
        git->savedPull.set(pull);
    }
    git->state.set(GitModel::State::ready);
    return withChangesPanel(stage, window, git);
}

// The sidebar at its narrowest after a pull failed, with many changes, one of them a request
// with its password written in it: every text fits, wraps or ends in "…".
QWidget* changesFailedPull(Stage& stage)
{
    using Kind = TrevixKit::GitChange::Kind;
    // The seeded request, the last row below and its letter share the id r6, which ties the
    // password to its row.
    const auto report = requestWithBasicPassword("r6", "Delete the archived reports of last year",
                                                 TrevixKit::Request("POST", "https://api.example.test/reports/archive"), "admin", "hunter2");
    // Seeded before sceneGit(), which is the first here to ask the stage for the application
    // model.
    stage.seed(TrevixKit::Collection("Storefront", {report}, "c1"));
    auto* window = new SurfaceWidget;
    stage.context().window = window;
    auto git = sceneGit(stage, window);
    TrevixKit::GitStatus status;
    status.branch = outsideName("main");
    status.upstream = outsideName("origin/main");
    status.behind = 2;
    status.ahead = 1;
    git->status.set(status);
    git->remote.set(TrevixKit::GitRepository::Remote {outsideName("origin"), outsideName("https://git.storefront-platform.example.test/team/api.git")});
    GitFailureNote failure;
    // The failure carries its operation, so a failed pull can be told from a failed push. Its
    // title goes in already translated, with the same host as the remote's address.
    failure.operation = GitLink::Operation::pull;
    failure.problem.title = KelvorPlatform::tr(couldntReachText, {"git.storefront-platform.example.test"});
    git->lastFailure.set(failure);
    std::vector<ChangeRow> rows;
    const char* names[] = {"List every customer with their open orders", "Create order", "Refund a partly shipped order",
                           "Search products by category and price", "Upload avatar", "Staging", "Delete the archived reports of last year"};
    // Ids run from r0 to r6. Index 5 is the environment, which has its own place and no method.
    // Every third row from index 1 is an addition, so 1 and 4 are added and the others modified; 6
    // has to be modified to agree with the letter set below.
    for (int index = 0; index < 7; ++index) {
        const bool environment = index == 5;
        rows.push_back(changeRow("r" + std::to_string(index), environment ? ChangeRow::Kind::environment : ChangeRow::Kind::request,
                                 index % 3 == 1 ? Kind::added : Kind::modified, names[index],
                                 environment ? KelvorPlatform::tr(environmentsPlaceText) : "Storefront › Orders › Returns",
                                 environment ? std::nullopt : std::optional<std::string>("POST")));
    }
    git->rows.set(rows);
    git->letters.set({{"r6", Kind::modified}});
    // r6 is left out, so the request with the password isn't among the changes to commit.
    git->included.set({"r0", "r1", "r2"});
    git->summary.set("Point every customer request at the v2 storefront API");
    git->state.set(GitModel::State::ready);
    return withChangesPanel(stage, window, git);
}

// A published branch with every change in a commit.
QWidget* changesNothing(Stage& stage)
{
    auto* window = new SurfaceWidget;
    stage.context().window = window;
    auto git = sceneGit(stage, window);
    // Ahead and behind are left alone and no rows are given, so there is nothing to commit, push
    // or pull.
    TrevixKit::GitStatus status;
    status.branch = outsideName("main");
    status.upstream = outsideName("origin/main");
    git->status.set(status);
    git->remote.set(TrevixKit::GitRepository::Remote {outsideName("origin"), outsideName("https://github.com/team/api.git")});
    const auto now = std::chrono::system_clock::now();
    std::vector<TrevixKit::GitCommit> commits(2);
    commits[0] = {"a1b2c3d4e5f6", outsideName("Ada Lovelace"), "ada@example.test", now - std::chrono::minutes(40), {"p"}, outsideName("Add orders"), {"x"}};
    // The first commit of a repository has no parents, hence the empty list.
    commits[1] = {"c1b2c3d4e5f6", outsideName("Teammate"), "t@example.test", now - std::chrono::hours(30), {}, outsideName("Start"), {"x"}};
    git->commits.set(commits);
    git->state.set(GitModel::State::ready);
    return withChangesPanel(stage, window, git);
}

// A branch only on this computer, its commit button "Commit and Publish", and the question
// before a request's changes are discarded.
QWidget* changesDiscard(Stage& stage)
{
    using Kind = TrevixKit::GitChange::Kind;
    auto* window = new SurfaceWidget;
    stage.context().window = window;
    auto git = sceneGit(stage, window);
    // No upstream is set, and that is what makes this a branch only on this computer.
    TrevixKit::GitStatus status;
    status.branch = outsideName("feature/returns");
    git->status.set(status);
    git->remote.set(TrevixKit::GitRepository::Remote {outsideName("origin"), outsideName("https://github.com/team/api.git")});
    // Kept apart from the list because the question below is asked about this same row.
    const auto changed = changeRow("r1", ChangeRow::Kind::request, Kind::modified, "Get user", "Shop › Users", "GET");
    git->rows.set({changed, changeRow("r2", ChangeRow::Kind::request, Kind::added, "Return order", "Shop › Orders", "POST")});
    git->included.set({"r1", "r2"});
    git->summary.set("Let customers return an order");
    git->state.set(GitModel::State::ready);
    // The panel at its usual width inside a window of the main window's scale, which the
    // question is sized against.
    auto* layout = new QHBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* panel = new ChangesPanel(stage.model(), git);
    // The same width that the scene of the full panel gives its whole window.
    panel->setFixedWidth(340);
    layout->addWidget(panel);
    layout->addStretch(1);
    // The question opens once the window is on screen, as it does after the row's menu.
    QTimer::singleShot(0, panel, [panel, changed] { panel->confirmDiscard(changed); });
    return window;
}

// Changed requests with credentials written in them: one still warned about, one whose
// password the user chose to commit as it is.
QWidget* changesTokens(Stage& stage)
{
    using Kind = TrevixKit::GitChange::Kind;
    // The bearer token of this request is written into it as plain text, not as a variable in
    // double braces.
    TrevixKit::Item token("Get user", TrevixKit::Request("GET", "https://api.example.test/users/42"));
    token.id = "r1";
    TrevixKit::Auth bearer("bearer");
    bearer.setValue("sk-live-51HqLyjWD", "token");
    token.request->auth = bearer;
    const auto password = requestWithBasicPassword("r2", "Admin report", TrevixKit::Request("GET", "https://api.example.test/admin/report"),
                                                   "admin", "hunter2");
    stage.seed(TrevixKit::Collection("Shop", {token, password}, "c1"));
    auto* window = new SurfaceWidget;
    stage.context().window = window;
    auto git = sceneGit(stage, window);
    TrevixKit::GitStatus status;
    status.branch = outsideName("main");
    status.upstream = outsideName("origin/main");
    git->status.set(status);
    git->remote.set(TrevixKit::GitRepository::Remote {outsideName("origin"), outsideName("https://github.com/team/api.git")});
    // Letters, rows and seeded requests share the ids r1 and r2, which ties a row to the
    // credentials in its request.
    git->letters.set({{"r1", Kind::modified}, {"r2", Kind::modified}});
    git->rows.set({changeRow("r1", ChangeRow::Kind::request, Kind::modified, "Get user", "Shop", "GET"),
                   changeRow("r2", ChangeRow::Kind::request, Kind::modified, "Admin report", "Shop", "GET")});
    git->included.set({"r1", "r2"});
    // Both requests are in the commit, but only r2 is allowed as it is, so r1 keeps its warning.
    git->tokensAllowed.set({"r2"});
    git->summary.set("Sign requests in");
    git->state.set(GitModel::State::ready);
    return withChangesPanel(stage, window, git);
}

// The panel when git is missing. The state is the only value set; status, rows and commits stay as
// a new model has them.
QWidget* changesMissing(Stage& stage)
{
    auto* window = new SurfaceWidget;
    auto git = sceneGit(stage, window);
    git->state.set(GitModel::State::missing);
    return withChangesPanel(stage, window, git);
}

// The card of one request's changes, without a git model or the real page around it. The field
// changes are handed to the card directly, so the scene covers an edited, an added and a removed
// field and a body shown by lines.
QWidget* yourChanges(Stage& stage)
{
    using TrevixKit::DiffLine;
    auto* window = new SurfaceWidget;
    stage.context().window = window;
    auto* column = new QVBoxLayout(window);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    // The page's own words, so the scene reads in the chosen language.
    column->addWidget(gitPageHeader(QString::fromStdString(GitPageTexts::yourChangesTitle(outsideName("Get user"))),
                                    GitText::tr("Not committed yet. Each change is listed by field; body and scripts show the "
                                                "changed lines.")));
    auto* card = new ItemChangesCard(TrevixKit::GitChange::Kind::modified, "doc.text", QStringLiteral("Get user"),
                                     QStringLiteral("Shop › Users › Admin"));
    // Each change gives a path, a title, the value before, the value after and the changed lines.
    // No value before means an addition, as with the Accept header; none after means a removal, as
    // with limit, whose old value was empty. The body has neither, only lines, and the gap stands
    // for lines left out between them.
    card->setChanges(std::vector<TrevixKit::FieldChange> {
        {"/url", "URL", "https://api.example.test/v1/users/{{id}}", "https://api.example.test/v2/users/{{id}}", {}},
        {"/headers/h1", KelvorPlatform::tr(headerAddedText) + " Accept", std::nullopt, "application/json", {}},
        {"/params/p1", KelvorPlatform::tr(queryParamRemovedText) + " limit", "", std::nullopt, {}},
        {"/seq", KelvorPlatform::tr(positionText), "1", "3", {}},
        {"/body", KelvorPlatform::tr(bodyText),
         std::nullopt,
         std::nullopt,
         {{DiffLine::Kind::same, "{"}, {DiffLine::Kind::removed, "  \"name\": \"Ada\","}, {DiffLine::Kind::added, "  \"name\": \"Ada Lovelace\","},
          DiffLine::gap(), {DiffLine::Kind::same, "}"}}},
    });
    column->addWidget(card);
    auto* buttons = new QHBoxLayout;
    // These buttons aren't connected to anything; the scene only shows them.
    buttons->addWidget(new QPushButton(QString::fromStdString(KelvorPlatform::tr(openRequestText))));
    buttons->addWidget(new QPushButton(QString::fromStdString(KelvorPlatform::tr(discardChangesText))));
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    return window;
}

// The page of a request's changes not committed, over the Changes list's row of it.
QWidget* uncommittedPage(Stage& stage)
{
    TrevixKit::Item request("Get user", TrevixKit::Request("GET", "https://api.example.test/v2/users/{{id}}"));
    request.id = "r1";
    stage.seed(TrevixKit::Collection("Shop", {request}, "c1"));
    auto* window = new SurfaceWidget;
    stage.context().window = window;
    auto git = sceneGit(stage, window);
    TrevixKit::GitStatus status;
    status.branch = outsideName("main");
    status.upstream = outsideName("origin/main");
    git->status.set(status);
    git->rows.set({changeRow("r1", ChangeRow::Kind::request, TrevixKit::GitChange::Kind::modified, "Get user", "Shop › Users", "GET")});
    git->state.set(GitModel::State::ready);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The third argument is an item's id, the same value a changes tab carries as its key. It has
    // to match both the row and the seeded request.
    layout->addWidget(new UncommittedChangesPage(stage.model(), git, "r1"));
    return window;
}

// One strip below the other for four situations of a request: in conflict, modified, added, and
// resolved in the last pull.
QWidget* strips(Stage& stage)
{
    using Kind = TrevixKit::GitChange::Kind;
    auto* window = new SurfaceWidget;
    stage.context().window = window;
    auto git = sceneGit(stage, window);
    auto conflicted = changeRow("r1", ChangeRow::Kind::request, Kind::conflicted, "Get user", "Shop");
    auto changed = changeRow("r2", ChangeRow::Kind::request, Kind::modified, "Create order", "Shop");
    auto added = changeRow("r3", ChangeRow::Kind::request, Kind::added, "Cancel order", "Shop");
    git->rows.set({conflicted, changed, added});
    // r4 has no row, so this entry is all its strip has to go by.
    git->resolvedInLastPull.set({{"r4", "abc"}});
    TrevixKit::GitStatus status;
    status.branch = outsideName("main");
    status.upstream = outsideName("origin/main");
    git->status.set(status);
    // A strip shows itself only while the repository is ready; without this the window would stay
    // empty.
    git->state.set(GitModel::State::ready);
    auto* column = new QVBoxLayout(window);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(10);
    for (const char* id : {"r1", "r2", "r3", "r4"}) {
        auto* strip = new RequestGitStrip(stage.model(), git);
        strip->setItem(std::string(id));
        column->addWidget(strip);
    }
    column->addStretch(1);
    return window;
}

// The conflicts page with conflicts over whole files: one changed on both sides, one the teammate
// no longer has, and a file outside the space.
QWidget* conflicts(Stage& stage)
{
    auto* window = new SurfaceWidget;
    stage.context().window = window;
    auto git = sceneGit(stage, window);
    TrevixKit::PullState pull;
    TrevixKit::PullConflict notes;
    notes.path = outsideName("docs/notes.md");
    notes.mine = "mine";
    notes.theirs = "theirs";
    notes.theirAuthor = outsideName("Teammate");
    notes.theirSummary = outsideName("Explain the new orders API");
    // Copied from notes for its author and summary. Resetting theirs leaves no version from the
    // teammate, which stands for a deleted file.
    TrevixKit::PullConflict gone = notes;
    gone.path = outsideName("scripts/seed.sh");
    gone.theirs.reset();
    pull.conflicts = {notes, gone};
    pull.outside = {outsideName("src/main.c")};
    git->savedPull.set(pull);
    // Choices go by path. false takes the teammate's version of the notes; the script has no
    // entry, so it is still to be answered.
    git->keepMine.set({{notes.path, false}});
    // The notice the pull shows counts what the page lists: both files and the one outside the space.
    git->notice.set(KelvorPlatform::tr(pullStoppedText, {std::to_string(pull.conflicts.size() + pull.outside.size())}));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ConflictsPage(stage.model(), git));
    // Not in the layout: the notice is a child of the window, which deletes it, and it is made
    // after the page so that it lies over it.
    new GitNotice(git, window);
    return window;
}

// A request file the teammate and this computer both changed: the URL and the body on both
// sides (chosen field by field), a header added here and the Accept value changed there
// (combined on their own). The URL is already answered with the teammate's version.
QWidget* fieldConflicts(Stage& stage)
{
    const std::string path = "Users/Get user.request.yaml";
    using Body = TrevixKit::RequestBody;
    const auto rawBody = [](std::string text) {
        Body body;
        body.mode = Body::Mode::raw;
        body.raw = std::move(text);
        return body;
    };
    // Gives the file text `from` with `change` applied: the YAML is parsed into an item, the item
    // is changed, and the edit is written back against the old text. If no edited text comes out,
    // the old text is kept. `from` has to be valid YAML.
    const auto written = [](const std::string& from, const std::function<void(TrevixKit::Item&)>& change) {
        auto parsed = TrevixKit::YAML::parse(from);
        TrevixKit::Item item = TrevixKit::CollectionV3::requestItem(*parsed.yaml, "Get user");
        change(item);
        return TrevixKit::CollectionV3::editedRequestFile(item, from, "Get user.request.yaml").value_or(from);
    };
    // The common version both sides start from. The YAML given here has no body; it is added
    // through written(), so that all three versions come out of the same writer and differ only
    // where an edit was made.
    const std::string base = written("$kind: http-request\nmethod: PATCH\nurl: https://api.example.test/v1/users/{{userId}}\n"
                                     "headers:\n  - key: Accept\n    value: application/json\norder: 1\n",
                                     [&](TrevixKit::Item& item) {
                                         item.request->body = rawBody("{\n  \"name\": \"Ada\",\n  \"email\": \"ada@example.test\",\n"
                                                                      "  \"team\": \"checkout\",\n  \"role\": \"admin\"\n}");
                                     });
    TrevixKit::PullConflict conflict;
    // The folder is the first part of the conflict's path: api, and api/Users/Get
    // user.request.yaml.
    conflict.path = "api/" + path;
    conflict.v3Folder = "api";
    conflict.byField = true;
    conflict.base = base;
    // This computer's side: another URL, one more header and a new name in the body.
    conflict.mine = written(base, [&](TrevixKit::Item& item) {
        item.request->url.setRaw("https://api.example.test/v2/users/{{userId}}");
        item.request->headers.push_back(TrevixKit::KeyValue("X-Team", "checkout"));
        auto& raw = item.request->body.raw;
        // 5 is the length of Ada with its two quotes. The base body must contain that text,
        // because replace() throws when find() returns npos.
        raw.replace(raw.find("\"Ada\""), 5, "\"Ada Lovelace\"");
    });
    // The teammate's side starts from the same base and not from mine. Both edits of the name fall
    // on one line of the body and conflict, while the role is changed only here.
    conflict.theirs = written(base, [&](TrevixKit::Item& item) {
        item.request->url.setRaw("https://api.example.test/v2/accounts/{{accountId}}/users/{{userId}}");
        // The first header is Accept, the only one in the base, so this index depends on the YAML
        // above.
        item.request->headers[0].value = "application/vnd.shop+json";
        auto& raw = item.request->body.raw;
        raw.replace(raw.find("\"Ada\""), 5, "\"Ada King\"");
        raw.replace(raw.find("\"admin\""), 7, "\"owner\"");
    });
    conflict.theirAuthor = outsideName("Teammate");
    conflict.theirSummary = outsideName("Move users under accounts");
    auto* window = new SurfaceWidget;
    stage.context().window = window;
    auto git = sceneGit(stage, window);
    TrevixKit::PullState pull;
    pull.conflicts = {conflict};
    git->savedPull.set(pull);
    // Choices go by the conflict's path and then by the field's. The body gets none, so it is
    // still open.
    git->fieldChoices.set({{conflict.path, {{"/request/url/address", TrevixKit::FieldChoice::theirs()}}}});
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ConflictsPage(stage.model(), git));
    return window;
}

// Runs git in the stage's space folder with the stage's home; quiet.
void sceneGitRun(Stage& stage, const std::string& arguments)
{
    // The path, the name and a caller's message stand in single quotes, so none of them may
    // contain one. && keeps git from running in another folder if cd fails. With the stage's home
    // and no system settings git can't count on a user to commit as, so the name and e-mail are
    // passed in the command.
    const std::string command = "cd '" + stage.space().path + "' && HOME='" + stage.home().string() + "' GIT_CONFIG_NOSYSTEM=1 "
                                + "git -c 'user.name=" + outsideName("Teammate") + "' -c user.email=teammate@example.invalid " + arguments
                                + " >/dev/null 2>&1";
    // The exit status isn't passed on. A step that failed shows later, as commits that
    // historyGit() waits for and doesn't get.
    [[maybe_unused]] const int status = std::system(command.c_str());
}

// The space as a repository with two commits that changed "Get user" (a longer URL and a
// header in the second), opened by a git model on the system's git; none without git.
std::shared_ptr<GitModel> historyGit(Stage& stage, QObject* owner)
{
    TrevixKit::Item request("Get user", TrevixKit::Request("GET", "https://api.example.test/v1/users/{{userId}}"));
    request.id = "r1";
    stage.seed(TrevixKit::Collection("Shop", {request}, "c1"));
    std::shared_ptr<GitModel> git;
    // makeGit runs while stage.model() below builds the application model, and hands the git model
    // out through `git`. The lambdas hold this function's variable by reference, so the building
    // has to happen before the function returns.
    stage.tweak = [&git, &stage](AppModel::Services& services) {
        services.makeGit = [&git, &stage](AppModel& app) {
            GitModel::Options options;
            // The same two variables that sceneGitRun() sets, so the model and the shell commands
            // see the same git settings. findGit is left alone, unlike in sceneGit(): this model
            // looks for the real git.
            options.environment = {{"HOME", stage.home().string()}, {"GIT_CONFIG_NOSYSTEM", "1"}};
            git = GitModel::create(app, std::move(options));
            return std::make_shared<GitModelLink>(git);
        };
    };
    stage.model();
    // Empty if stage.model() didn't call makeGit, for instance because the application model
    // existed already. The callers then show an empty window.
    if (!git)
        return nullptr;
    // Keeps the model for as long as the window, as in sceneGit().
    QObject::connect(owner, &QObject::destroyed, [git] {});
    const std::filesystem::path folder = stage.space().path;
    sceneGitRun(stage, "init -q -b main");
    sceneGitRun(stage, "add -A");
    sceneGitRun(stage, "commit -q -m 'Add the shop collection'");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        // Git's own folder is skipped, so that the edit touches only the files of the space.
        if (!entry.is_regular_file() || entry.path().string().find("/.git/") != std::string::npos)
            continue;
        std::ifstream in(entry.path());
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The content has been read whole and the file is closed before it is opened again below,
        // which empties it.
        in.close();
        const std::string from = "https://api.example.test/v1/users/{{userId}}";
        // Only a file that holds the old address is written, and only the first place in it is
        // replaced. The other files stay as they were committed.
        if (const auto at = content.find(from); at != std::string::npos) {
            content.replace(at, from.size(), "https://api.example.test/v2/accounts/{{accountId}}/users/{{userId}}?expand=profile,settings");
            // The stream is a temporary that closes at the end of the statement, so the whole text
            // is in the file before the next git command runs.
            std::ofstream(entry.path(), std::ios::trunc) << content;
        }
    }
    // -a takes in the changed files git already tracks, which is enough because the edit adds no
    // file.
    sceneGitRun(stage, "commit -q -am '" + outsideName("Point Get user at the accounts API, with the profile and settings expanded") + "'");
    // Opened after both commits are made, so the model reads the finished history.
    git->open(Space {"5b7e1c7a-0c1e-4d0e-9a51-8f1d2f3e4a11", folder.string(), std::nullopt});
    QElapsedTimer waited;
    waited.start();
    // Waits until two commits are read. Each round moves the stage's virtual clock by 50 ms and
    // gives the git processes 10 ms of real time. After 20 real seconds it gives up and the model
    // is returned with what it has, so callers can't count on two commits.
    while (git->commits->size() < 2 && waited.elapsed() < 20000) {
        stage.advance(std::chrono::milliseconds(50));
        QThread::msleep(10);
    }
    return git;
}

// Lets the page's loads finish: real git runs while the virtual clock moves.
void settlePage(Stage& stage, const std::function<bool()>& done)
{
    // The limit of 20 seconds is real time, not the stage's. When it is reached the page is left
    // as it stands and nothing reports it; settle() runs in both cases.
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 20000) {
        stage.advance(std::chrono::milliseconds(50));
        QThread::msleep(10);
    }
    stage.settle();
}

QWidget* commitPage(Stage& stage)
{
    // The git model comes with the application model: before anything starts that.
    auto* window = new SurfaceWidget;
    auto git = historyGit(stage, window);
    stage.context().window = window;
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // Without git or commits the scene is an empty window. The check also comes before front()
    // below, which needs at least one commit.
    if (!git || git->commits->empty())
        return window;
    auto* page = new CommitDetailPage(stage.model(), git, git->commits->front().id);
    layout->addWidget(page);
    // The wait ends as soon as the page has a widget of this name, so the picture shows the
    // changes and not a page still loading.
    settlePage(stage, [page] { return page->findChild<QWidget*>(QStringLiteral("item.changes")) != nullptr; });
    return window;
}

QWidget* historyPage(Stage& stage)
{
    // The git model comes with the application model: before anything starts that.
    auto* window = new SurfaceWidget;
    auto git = historyGit(stage, window);
    stage.context().window = window;
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!git)
        return window;
    auto* page = new ItemHistoryPage(stage.model(), git, "r1");
    layout->addWidget(page);
    // Both loads must be in: the list with its two commits, and the field values of a change.
    // Waiting for the list alone could stop before the changes show.
    settlePage(stage, [page] { return page->list()->count() == 2 && page->findChild<QLabel*>(QStringLiteral("field.after")); });
    return window;
}

// The history page while git is still reading: another git step holds the repository until the
// scene's window goes.
QWidget* historyReading(Stage& stage)
{
    auto* window = new SurfaceWidget;
    auto git = historyGit(stage, window);
    stage.context().window = window;
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!git)
        return window;
    // The promise ends the hold: the git step waits on its future, and the window's end fulfils
    // it.
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> held = release->get_future().share();
    // The model and the future are parameters and not captures. A coroutine keeps its parameters
    // in its own frame, while captures would go with the lambda, a temporary that is gone once
    // this statement ends.
    KelvorPlatform::spawn(
        stage.model().executor(),
        [](std::shared_ptr<GitModel> model, std::shared_future<void> until) -> KelvorPlatform::Task<void> {
            // The step waits here until the promise is set, and the page's own reading has to
            // queue behind it.
            co_await model->git([until](const KelvorPlatform::CancelToken&) { until.wait(); });
        }(git, held),
        [](KelvorPlatform::Outcome<void>) {});
    // The lambda keeps the promise alive until the window is destroyed and then lets the waiting
    // step go. A promise dropped earlier would end the wait at once.
    QObject::connect(window, &QObject::destroyed, [release] { release->set_value(); });
    // Lets the holding step start before the page asks for its history; the other way round, the
    // page could be read first.
    stage.settle();
    layout->addWidget(new ItemHistoryPage(stage.model(), git, "r1"));
    return window;
}

// The history page of a request no commit has yet.
QWidget* historyNone(Stage& stage)
{
    // The request exists only in the seeded collection. The model from sceneGit() finds no git and
    // is given no commits, so the page has nothing to list.
    TrevixKit::Item request("Create order", TrevixKit::Request("POST", "https://api.example.test/orders"));
    request.id = "r1";
    stage.seed(TrevixKit::Collection("Shop", {request}, "c1"));
    auto* window = new SurfaceWidget;
    stage.context().window = window;
    auto git = sceneGit(stage, window);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ItemHistoryPage(stage.model(), git, "r1"));
    return window;
}

// The strip of a request or connection editor, following the tab's item; it shows itself while
// the repository is ready.
QWidget* itemGitStrip(ViewContext& context, const std::shared_ptr<ItemTab>& tab, QWidget* parent)
{
    auto git = gitModelOf(context.model);
    // The slot gets a widget even without a git model or a tab: a hidden one that draws nothing.
    if (!git || !tab) {
        auto* nothing = new QWidget(parent);
        nothing->hide();
        return nothing;
    }
    auto* strip = new RequestGitStrip(context.model, git, parent);
    // The first item is set by hand, as the observer only reports later changes.
    strip->setItem(tab->itemID().get());
    // Held weakly, so the strip doesn't keep a closed tab alive. If the tab is gone, the strip
    // keeps its last item.
    std::weak_ptr<ItemTab> weak = tab;
    observe(strip, tab->itemID().changed, [strip, weak] {
        if (auto shown = weak.lock())
            strip->setItem(shown->itemID().get());
    });
    return strip;
}

} // namespace

// Fills the application's slots with the git views and registers their scenes. The lambdas run
// later, when a view is needed, and look the git model up at that moment. If there is none, the
// sidebar section and the pages show a placeholder with their title, and the toolbar gets an empty
// widget, so a slot has a widget to show in each case.
void registerGitViews()
{
    Slots::addSheets("git", registerGitSheets);
    // The left name is the one the views ask for, as yourChanges() does with doc.text; the right
    // one is a name in the desktop's icon theme.
    Icons::add("git", {
                          {"checkmark", "object-select-symbolic"},
                          {"doc.text", "text-x-generic-symbolic"},
                          {"questionmark", "dialog-question-symbolic"},
                          {"arrow.triangle.merge", "media-playlist-consecutive-symbolic"},
                      });
    Slots::addSidebarSection(SidebarSection::changes, [](ViewContext& context, QWidget* parent) -> QWidget* {
        auto git = gitModelOf(context.model);
        if (!git)
            return Slots::missing(GitText::tr("Changes"), parent);
        return new ChangesPanel(context.model, git, parent);
    });
    Slots::addDetailPage(Tab::Kind::changes, [](ViewContext& context, const Tab& tab, QWidget* parent) -> QWidget* {
        auto git = gitModelOf(context.model);
        if (!git)
            return Slots::missing(GitText::tr("Changes"), parent);
        // The tab's key is an item's id here and on the history page; on the commit page it is the
        // commit's id.
        return new UncommittedChangesPage(context.model, git, tab.key(), parent);
    });
    Slots::setRequestGitStrip([](ViewContext& context, const std::shared_ptr<RequestTab>& tab, QWidget* parent) -> QWidget* {
        return itemGitStrip(context, tab, parent);
    });
    // The four kinds of connection share the strip with requests. Only the tab's type differs, and
    // itemGitStrip() takes both as an ItemTab.
    for (auto kind : {TrevixKit::ConnectionKind::websocket, TrevixKit::ConnectionKind::socketio, TrevixKit::ConnectionKind::mqtt,
                      TrevixKit::ConnectionKind::grpc})
        Slots::addConnectionPane(kind, ConnectionPaneSlots::gitStrip,
                                 [](ViewContext& context, const std::shared_ptr<ConnectionTab>& tab, QWidget* parent) -> QWidget* {
                                     return itemGitStrip(context, tab, parent);
                                 });
    Slots::addDetailPage(Tab::Kind::commit, [](ViewContext& context, const Tab& tab, QWidget* parent) -> QWidget* {
        auto git = gitModelOf(context.model);
        if (!git)
            return Slots::missing(GitText::tr("Commit"), parent);
        return new CommitDetailPage(context.model, git, tab.key(), parent);
    });
    Slots::addDetailPage(Tab::Kind::history, [](ViewContext& context, const Tab& tab, QWidget* parent) -> QWidget* {
        auto git = gitModelOf(context.model);
        if (!git)
            return Slots::missing(GitText::tr("History"), parent);
        return new ItemHistoryPage(context.model, git, tab.key(), parent);
    });
    // The page takes what it lists from the model's stopped pull, so the tab's key isn't needed.
    Slots::addDetailPage(Tab::Kind::conflicts, [](ViewContext& context, const Tab&, QWidget* parent) -> QWidget* {
        auto git = gitModelOf(context.model);
        if (!git)
            return Slots::missing(GitText::tr("Conflicts"), parent);
        return new ConflictsPage(context.model, git, parent);
    });
    Slots::setGitToolbarGroup([](ViewContext& context, QWidget* parent) -> QWidget* {
        auto git = gitModelOf(context.model);
        if (!git)
            return new QWidget(parent);
        return new GitToolbar(context.model, git, parent);
    });
    // A scene has a name, the function that builds its window, light or dark, and the window's
    // size. Where a scene comes in both, the two entries share the function and the size, and the
    // name ends in the one it uses.
    registerScene("git", {"git-toolbar-light", toolbars, Appearance::light, QSize(560, 340)});
    registerScene("git", {"git-toolbar-dark", toolbars, Appearance::dark, QSize(560, 340)});
    // A scene's function takes just the stage, so the lambda fixes the `stopped` argument.
    registerScene("git", {"git-changes-panel-light", [](Stage& stage) { return changesPanel(stage, false); }, Appearance::light,
                          QSize(340, 900)});
    registerScene("git", {"git-changes-pull-dark", [](Stage& stage) { return changesPanel(stage, true); }, Appearance::dark,
                          QSize(340, 800)});
    // branchMenu() puts the menu at y = 52, so a height of 340 leaves 288 pixels for it and the
    // delete list.
    registerScene("git", {"git-branch-menu-light", [](Stage& stage) { return branchMenu(stage, false); }, Appearance::light, QSize(620, 340)});
    registerScene("git", {"git-branch-menu-dark", [](Stage& stage) { return branchMenu(stage, false); }, Appearance::dark, QSize(620, 340)});
    registerScene("git", {"git-branch-menu-one-light", [](Stage& stage) { return branchMenu(stage, true); }, Appearance::light, QSize(620, 340)});
    registerScene("git", {"git-branch-menu-one-dark", [](Stage& stage) { return branchMenu(stage, true); }, Appearance::dark, QSize(620, 340)});
    registerScene("git", {"git-changes-nothing-light", changesNothing, Appearance::light, QSize(340, 500)});
    // 230 is the narrow sidebar this scene's long names are meant for; the full panel's scenes get
    // 340.
    registerScene("git", {"git-changes-failed-pull-light", changesFailedPull, Appearance::light, QSize(230, 900)});
    registerScene("git", {"git-changes-failed-pull-dark", changesFailedPull, Appearance::dark, QSize(230, 900)});
    registerScene("git", {"git-changes-nothing-dark", changesNothing, Appearance::dark, QSize(340, 500)});
    // Wider than the panel's fixed 340, since the question is sized against the window and not
    // against the panel.
    registerScene("git", {"git-changes-discard-light", changesDiscard, Appearance::light, QSize(760, 640)});
    registerScene("git", {"git-changes-discard-dark", changesDiscard, Appearance::dark, QSize(760, 640)});
    registerScene("git", {"git-no-git-light", changesMissing, Appearance::light, QSize(340, 500)});
    registerScene("git", {"git-changes-tokens-light", changesTokens, Appearance::light, QSize(340, 800)});
    registerScene("git", {"git-changes-tokens-dark", changesTokens, Appearance::dark, QSize(340, 800)});
    registerScene("git", {"git-your-changes-light", yourChanges, Appearance::light, QSize(760, 620)});
    registerScene("git", {"git-conflicts-light", conflicts, Appearance::light, QSize(780, 640)});
    registerScene("git", {"git-conflicts-dark", conflicts, Appearance::dark, QSize(780, 640)});
    registerScene("git", {"git-conflicts-fields-light", fieldConflicts, Appearance::light, QSize(780, 720)});
    registerScene("git", {"git-conflicts-fields-dark", fieldConflicts, Appearance::dark, QSize(780, 720)});
    registerScene("git", {"git-request-strip-light", strips, Appearance::light, QSize(760, 220)});
    registerScene("git", {"git-request-strip-dark", strips, Appearance::dark, QSize(760, 220)});
    registerScene("git", {"git-your-changes-dark", yourChanges, Appearance::dark, QSize(760, 620)});
    registerScene("git", {"git-uncommitted-page-light", uncommittedPage, Appearance::light, QSize(760, 520)});
    // From here to the reading scenes the builders run the system's git through historyGit(), so
    // they take real time and come out empty without it.
    registerScene("git", {"git-commit-page-light", commitPage, Appearance::light, QSize(820, 560)});
    registerScene("git", {"git-commit-page-dark", commitPage, Appearance::dark, QSize(820, 560)});
    registerScene("git", {"git-history-page-light", historyPage, Appearance::light, QSize(900, 560)});
    registerScene("git", {"git-history-page-dark", historyPage, Appearance::dark, QSize(900, 560)});
    registerScene("git", {"git-history-reading-light", historyReading, Appearance::light, QSize(900, 400)});
    registerScene("git", {"git-history-reading-dark", historyReading, Appearance::dark, QSize(900, 400)});
    // This one runs no git, as its model comes from sceneGit().
    registerScene("git", {"git-history-none-light", historyNone, Appearance::light, QSize(900, 400)});
    registerScene("git", {"git-history-none-dark", historyNone, Appearance::dark, QSize(900, 400)});
}

} // namespace KelvorTrevix::ui
