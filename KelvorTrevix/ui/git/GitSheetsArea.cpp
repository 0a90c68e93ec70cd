// The git sheets' scenes: each sheet over a git model without a repository, in the states
// worth reviewing.
#include <KelvorTrevix/ui/git/GitViewsArea.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/screens/Screens.h>
#include <KelvorTrevix/ui/git/AddSpaceSheet.h>
#include <KelvorTrevix/ui/git/GitSheets.h>
#include <TrevixKit/execution/MemorySecretStore.h>
#include <TrevixKit/git/GitRepository.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <platform/Translate.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QThread>

#include <cstdlib>
#include <functional>

#include <QDialog>
#include <QPushButton>

#include <string_view>

namespace KelvorTrevix::ui {

namespace {

// The models' own words, translated as the models translate them (the libraries' catalogue
// holds them), so the scenes read in the chosen language.
constexpr std::string_view couldntConnectText = "Couldn’t connect to %1";
constexpr std::string_view tokenRefusedText = "%1 didn’t accept this token. Check it and try again.";
constexpr std::string_view sshKeyRefusedText = "The server refused your SSH key, so nothing was sent or received. Your commits are safe on this computer.";
constexpr std::string_view followsUpstreamText = "“%1” follows %2";
// The order of the arguments matters: %1 is the upstream and stands three times, %2 is the remote
// branch that Push would write to and stands twice, and %3 is the local branch.
constexpr std::string_view pullTakesTheCommitsText = "Pull takes the commits of %1, but Push would send yours to %2, so they’d never reach %1. Publish “%3” as a branch of its own: Pull and Push then follow %2. To push to %1 instead, use a terminal.";
constexpr std::string_view gitCouldntFinishText = "Git couldn’t finish";
constexpr std::string_view nothingLostText = "Nothing was lost. Here is what git said:";
// Filled last: the delete-branch scene first fills the two texts below, joins them into one list
// and passes that list as %1.
constexpr std::string_view willBeLostText = "%1 will be lost.";
constexpr std::string_view changesLeftText = "%1 changes you left on it";
constexpr std::string_view commitNotOnServerText = "1 commit that isn’t on %1";

} // namespace

namespace {

// Makes a git model for one scene and ties its lifetime to owner. The lambda connected to owner's
// destroyed signal holds a shared pointer, so the model lives until owner is gone, even after the
// caller has dropped its own pointer.
std::shared_ptr<GitModel> stageGit(Stage& stage, QObject* owner)
{
    GitModel::Options options;
    // Answers that no git was found, so what these scenes show does not depend on a git installed
    // on the machine. The add-space scenes make their model with default options instead.
    options.findGit = [] { return std::optional<std::filesystem::path>(); };
    auto git = GitModel::create(stage.model(), std::move(options));
    // The scene's window keeps the model alive while its views watch it.
    QObject::connect(owner, &QObject::destroyed, [git] {});
    return git;
}

// The prompt is made when the scene is built, so that its names are hostile when scenes are and
// its texts are in the language shown then.
template<class Make>
Scene promptScene(std::string name, Make make, Appearance appearance = Appearance::light)
{
    // The closure takes make by copy, because the parameter is gone by the time a scene is drawn.
    return {std::move(name),
            [make](Stage& stage) -> QWidget* {
                // make() runs here, on each drawing, and returns one of the prompt kinds, such as
                // SignIn or HostKey. The random id gives each drawing a prompt of its own.
                Credentials::Prompt prompt {KelvorPlatform::UUID::random(), make(), nullptr};
                // The holder has to exist before the sheet: the model needs an owner, and the
                // sheet needs the model's credentials. It has no parent for now, so nothing would
                // delete it if it stayed that way.
                auto* holder = new QObject;
                auto git = stageGit(stage, holder);
                auto* sheet = makeCredentialSheet(git->credentials(), prompt, nullptr);
                // Closes the ownership chain: deleting the sheet deletes the holder, and that
                // drops the connection and its hold on the model. The other scenes that use
                // stageGit do the same.
                holder->setParent(sheet);
                return sheet;
            },
            appearance, QSize()};
}

// The problem is made when the scene is drawn: a problem's id is random, and the first random
// id starts the crypto library, which the window's start has no need of.
Scene problemScene(std::string name, GitProblem (*problem)(), bool showOutput, Appearance appearance = Appearance::light)
{
    // Takes a plain function pointer instead of a ready problem, so registering the scene builds
    // nothing; the function is called when the sheet is made.
    return {std::move(name),
            [problem, showOutput](Stage& stage) -> QWidget* {
                auto* holder = new QObject;
                auto git = stageGit(stage, holder);
                auto* sheet = makeProblemSheet(git, problem(), nullptr);
                holder->setParent(sheet);
                // The toggle is looked up by its object name. A sheet without one is returned as
                // it is, with no click.
                if (showOutput)
                    if (auto* toggle = sheet->findChild<QPushButton*>(QStringLiteral("problem.output.toggle")))
                        toggle->click();
                return sheet;
            },
            appearance, QSize()};
}

// A problem with a long raw output and a retry, used for the scene that opens the output.
GitProblem sshRefusedProblem()
{
    GitProblem ssh;
    ssh.kind = GitProblem::Kind::sshRefused;
    // The model's own words, so the scene reads in the chosen language.
    ssh.title = KelvorPlatform::tr(couldntConnectText, {"example.test"});
    ssh.message = KelvorPlatform::tr(sshKeyRefusedText);
    // Left untranslated because it stands for what the command printed. It runs over five lines,
    // one of them empty, so the opened output has several lines to lay out.
    ssh.output = "git@example.test: Permission denied (publickey).\nfatal: Could not read from remote repository.\n\n"
                 "Please make sure you have the correct access rights\nand the repository exists.";
    ssh.canRetry = true;
    return ssh;
}

// A branch whose upstream has another name: feature/returns follows origin/main. The kind comes
// with both names in fields of their own, besides the translated sentences, and no output is set.
GitProblem upstreamNameProblem()
{
    GitProblem upstream;
    upstream.kind = GitProblem::Kind::upstreamName;
    upstream.branch = "feature/returns";
    upstream.upstream = "origin/main";
    upstream.title = KelvorPlatform::tr(followsUpstreamText, {"feature/returns", "origin/main"});
    // With these arguments the text reads: Pull takes the commits of origin/main, but Push would
    // send yours to origin/feature/returns. Swapping the first two would turn the advice round.
    upstream.message = KelvorPlatform::tr(pullTakesTheCommitsText,
                                          {"origin/main", "origin/feature/returns", "feature/returns"});
    return upstream;
}

GitProblem otherProblem()
{
    // The kind is not set, so this problem keeps the default one and relies on its title, message
    // and output.
    GitProblem other;
    other.title = KelvorPlatform::tr(gitCouldntFinishText);
    other.message = KelvorPlatform::tr(nothingLostText);
    // The b tags are part of the text: the scene shows whether the output is drawn literally or
    // read as rich text.
    other.output = "remote: policy: every commit needs a ticket number\nerror: <b>failed</b> to push some refs to 'http://127.0.0.1/team/api.git'";
    other.canRetry = true;
    // The message already ends by announcing git's words, so the output needs no further
    // introduction.
    other.outputIntroduced = true;
    return other;
}

// Puts the model into a state by writing its properties directly, with no repository behind it. An
// empty branch stands for a detached head.
void onBranch(GitModel& git, std::optional<std::string> branch, int changes)
{
    TrevixKit::GitStatus status;
    status.branch = std::move(branch);
    git.status.set(status);
    // changes must not be negative, since the cast to an unsigned size would make it huge. Zero
    // gives an empty list.
    std::vector<ChangeRow> rows(static_cast<std::size_t>(changes));
    // Gives the rows distinct ids and nothing else: 3 changes become row0, row1 and row2.
    for (int i = 0; i < changes; ++i)
        rows[static_cast<std::size_t>(i)].id = "row" + std::to_string(i);
    git.rows.set(rows);
}

// A request with a bearer token and an Authorization header written in it.
void seedTokens(Stage& stage, int environments)
{
    TrevixKit::Item request("Get user", TrevixKit::Request("GET", "https://api.example.test/users",
                                                          {TrevixKit::KeyValue("Authorization", "Bearer abc-123")}));
    // The move-token scene asks for its sheet by this id, so the two must stay the same.
    request.id = "r1";
    TrevixKit::Auth auth("bearer");
    // The value comes first and its key second. It differs from the token in the header, so the
    // two can be told apart in the sheet.
    auth.setValue("abc-token-123", "token");
    request.request->auth = auth;
    // The collection gets the request as it stands now, so the id and the auth have to be set
    // before this.
    stage.seed(TrevixKit::Collection("Shop", {request}, "c1"));
    // Three names bound the environments argument: a larger count would read past the array. The
    // first gets id e1, the second e2 and the third e3.
    const char* names[] = {"Staging", "Production", "Local"};
    for (int i = 0; i < environments; ++i)
        stage.seedEnvironment(TrevixKit::VariableEnvironment(names[i], {}, "e" + std::to_string(i + 1), "environment"));
}

// The add-space sheet over the system's git, cloning below the stage's home.
AddSpaceSheet* addSpaceSheet(Stage& stage, const std::string& address)
{
    // Set before stage.model() is called below, so that the model the sheet receives is made with
    // this git service. Its options are the defaults, so git is looked for in the usual way, which
    // the cloning scene needs.
    stage.tweak = [](AppModel::Services& services) {
        services.makeGit = [](AppModel& app) { return std::make_shared<GitModelLink>(GitModel::create(app, {})); };
    };
    auto* sheet = new AddSpaceSheet(stage.model(), nullptr);
    // The folder is made before it is given to the sheet. Calling this on a folder that already
    // exists is no error.
    std::filesystem::create_directories(stage.home() / "Documents");
    sheet->setParentFolder(stage.home() / "Documents");
    // Fills in the address but starts nothing, so that a scene can prepare the disk before it
    // clicks the start button. The field must exist under this name, as the result is used
    // unchecked.
    sheet->findChild<QLineEdit*>(QStringLiteral("clone.address"))->setText(QString::fromStdString(address));
    return sheet;
}

// A team space of one collection and two environments, one with a secret row, committed in a
// repository below the stage's home; its path.
std::filesystem::path teamRepository(Stage& stage)
{
    // Everything lies below the stage's home, so the repository belongs to this stage and its path
    // differs with the home.
    const auto work = stage.home() / "team-api";
    std::filesystem::create_directories(work);
    TrevixKit::WorkspaceFiles::createSpace(work);
    {
        // The local folder sits beside the repository, not inside it, so what is kept there is not
        // committed. The inner block ends this object before git reads the files.
        TrevixKit::WorkspaceFiles files(work, stage.home() / "team-local", std::make_shared<TrevixKit::MemorySecretStore>());
        files.save(TrevixKit::Collection("Shop", {}, "c1"), false);
        // The secret row has an empty value, so the committed file can describe the secret without
        // holding one.
        files.saveEnvironment(TrevixKit::VariableEnvironment("Staging", {TrevixKit::KeyValue("token", "", std::nullopt, true, "secret")},
                                                             "e1", "environment"),
                              false);
        files.saveEnvironment(TrevixKit::VariableEnvironment("Production", {}, "e2", "environment"), false);
    }
    // The steps are chained, so a failed one stops the rest. The branch name and the author are
    // given on the command line, so neither depends on the user's git settings. Single quotes keep
    // a path with spaces in one piece.
    const std::string command = "cd '" + work.string() + "' && git init -q -b main && git add -A && git -c user.name=Teammate "
                                "-c user.email=teammate@example.invalid commit -q -m Start >/dev/null 2>&1";
    // The status is taken but not acted on: the path is returned whether or not the commit
    // succeeded.
    [[maybe_unused]] const int status = std::system(command.c_str());
    return work;
}

} // namespace

// Adds the scenes to the "git" area. The functions handed over here run later, when a scene is
// drawn, so models, files and translated texts are made then and not at registration.
void registerGitSheetScenes()
{
    // Maps the symbol names used in the interface to icon names of the desktop theme.
    Icons::add("git", {
                          {"network", "network-server-symbolic"},
                          {"info.circle", "dialog-information-symbolic"},
                          {"person.2", "system-users-symbolic"},
                      });

    using Prompt = Credentials::Prompt;
    // The plain first question: no username is known and there is no refusal to show. The next
    // scene fills in both.
    registerScene("git", promptScene("git-signin-light", [] { return Prompt::SignIn {"127.0.0.1:8080", "", std::nullopt, true, true}; }));
    registerScene("git", promptScene("git-signin-github-dark",
                                     [] {
                                         // The username comes from the remote's address; the model's sentence for a refused token.
                                         return Prompt::SignIn {"github.com", outsideName("ada"),
                                                                KelvorPlatform::tr(tokenRefusedText, {shownName(TrevixKit::GitRepository::host("https://github.com"))}), true,
                                                                false};
                                     },
                                     Appearance::dark));
    registerScene("git", promptScene("git-passphrase-retry-light", [] { return Prompt::Passphrase {outsideName("/nowhere/id_ed25519"), true}; }));
    // The host goes through outsideName, while the key type and the fingerprint are given as they
    // are.
    registerScene("git", promptScene("git-hostkey-light", [] {
                      return Prompt::HostKey {outsideName("127.0.0.1"), "ED25519", "SHA256:uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s"};
                  }));
    // The whole question, in the form git words it with account and host inside, is passed as one
    // outside text.
    registerScene("git", promptScene("git-password-light", [] { return Prompt::Password {outsideName("Password for 'https://ada@example.test': ")}; }));

    // Of the three problem scenes, this one opens the output. The upstream problem sets none, and
    // the last scene shows its sheet with the toggle untouched.
    registerScene("git", problemScene("git-problem-ssh-light", sshRefusedProblem, true));
    registerScene("git", problemScene("git-problem-upstream-dark", upstreamNameProblem, false, Appearance::dark));
    registerScene("git", problemScene("git-problem-other-light", otherProblem, false));

    registerScene("git", {"git-identity-light",
                          [](Stage& stage) -> QWidget* {
                              auto* holder = new QObject;
                              auto git = stageGit(stage, holder);
                              // Raised before the sheet is made, so the sheet stands over a model
                              // that is asking for an identity, as it would in a window.
                              git->identityRequest.set(true);
                              auto* sheet = makeIdentitySheet(git, nullptr);
                              holder->setParent(sheet);
                              return sheet;
                          },
                          Appearance::light, QSize()});
    registerScene("git", {"git-switch-branch-light",
                          [](Stage& stage) -> QWidget* {
                              auto* holder = new QObject;
                              auto git = stageGit(stage, holder);
                              // The state comes before the sheet, so the sheet finds the current
                              // branch and its three changes when it is built.
                              onBranch(*git, "main", 3);
                              TrevixKit::GitBranch target;
                              target.name = outsideName("feature/returns");
                              auto* sheet = makeSwitchBranchSheet(git, {target, TrevixKit::SwitchMode::bring}, nullptr);
                              holder->setParent(sheet);
                              return sheet;
                          },
                          Appearance::light, QSize()});
    registerScene("git", {"git-switch-detached-dark",
                          [](Stage& stage) -> QWidget* {
                              auto* holder = new QObject;
                              auto git = stageGit(stage, holder);
                              // No current branch and a single change, so the sheet cannot name
                              // the branch being left.
                              onBranch(*git, std::nullopt, 1);
                              TrevixKit::GitBranch target;
                              target.name = "main";
                              auto* sheet = makeSwitchBranchSheet(git, {target, TrevixKit::SwitchMode::bring}, nullptr);
                              holder->setParent(sheet);
                              return sheet;
                          },
                          Appearance::dark, QSize()});
    registerScene("git", {"git-new-branch-problem-light",
                          [](Stage& stage) -> QWidget* {
                              auto* holder = new QObject;
                              auto git = stageGit(stage, holder);
                              onBranch(*git, "main", 2);
                              auto* sheet = makeNewBranchSheet(git, nullptr);
                              holder->setParent(sheet);
                              // The untouched "feature/" is no branch name: the red line says so.
                              sheet->findChild<QPushButton*>(QStringLiteral("branch.create"))->click();
                              // Lets the effects of the click reach the widgets before the sheet
                              // is returned for drawing.
                              stage.settle();
                              return sheet;
                          },
                          Appearance::light, QSize()});
    registerScene("git", {"git-move-token-light",
                          [](Stage& stage) -> QWidget* {
                              // Three is the most seedTokens can take. The request must be in the
                              // model before the sheet looks it up by id.
                              seedTokens(stage, 3);
                              // No holder is needed here: the sheet works on the stage's own
                              // model, not on a separate git model.
                              return makeMoveTokenSheet(stage.model(), "r1", nullptr);
                          },
                          Appearance::light, QSize()});
    // A Basic password written in a request: the sheet speaks of a password and suggests its name.
    registerScene("git", {"git-move-password-dark",
                          [](Stage& stage) -> QWidget* {
                              // The id r1 can be used again, because this scene seeds the stage it
                              // is given and not the one of the scene above.
                              stage.seed(TrevixKit::Collection(
                                  "Shop",
                                  {requestWithBasicPassword("r1", "Sign in", TrevixKit::Request("POST", "https://api.example.test/session"),
                                                            "ada", "pa55-word")},
                                  "c1"));
                              stage.seedEnvironment(TrevixKit::VariableEnvironment("Staging", {}, "e1", "environment"));
                              return makeMoveTokenSheet(stage.model(), "r1", nullptr);
                          },
                          Appearance::dark, QSize()});
    registerScene("git", {"git-choose-files-light",
                          [](Stage& stage) -> QWidget* {
                              using TrevixKit::FoundFile;
                              ChooseFilesRequest request;
                              // The paths below are relative to this folder. The folder itself is
                              // not created, as the sheet is handed its list of finds ready made.
                              request.top = stage.home() / outsideName("shop-api");
                              // Five finds of three kinds: two collections, two environments and
                              // one globals file.
                              request.found = {{outsideName("postman/collections/Orders"), FoundFile::Kind::collection, outsideName("Orders")},
                                               {outsideName("api/users.postman_collection.json"), FoundFile::Kind::collection, outsideName("Users")},
                                               {outsideName("env/staging.json"), FoundFile::Kind::environment, outsideName("Staging")},
                                               {outsideName("env/production.json"), FoundFile::Kind::environment, outsideName("Production")},
                                               {outsideName("postman/globals/workspace.globals.yaml"), FoundFile::Kind::globals, outsideName("Globals")}};
                              // Two of the five start out chosen, one collection and one
                              // environment. The paths go through outsideName with the same texts
                              // as in the list above, so that they match the entries there.
                              request.chosen = {outsideName("postman/collections/Orders"), outsideName("env/staging.json")};
                              return makeChooseFilesSheet(stage.model(), request, nullptr);
                          },
                          Appearance::light, QSize()});
    registerScene("git", {"git-add-space-light",
                          [](Stage& stage) -> QWidget* { return addSpaceSheet(stage, "http://127.0.0.1:8080/team/api.git"); },
                          Appearance::light, QSize()});
    registerScene("git", {"git-add-space-exists-dark",
                          [](Stage& stage) -> QWidget* {
                              auto* sheet = addSpaceSheet(stage, "git@example.com:team/api.git");
                              // The address ends in api.git, so the clone would go to a folder
                              // named api. Making that folder before the click lets the sheet meet
                              // a taken name without reaching the server.
                              std::filesystem::create_directories(stage.home() / "Documents" / "api");
                              sheet->findChild<QPushButton*>(QStringLiteral("clone.start"))->click();
                              return sheet;
                          },
                          Appearance::dark, QSize()});
    registerScene("git", {"git-add-space-open-light",
                          [](Stage& stage) -> QWidget* {
                              // The address stays empty because this scene shows the other mode,
                              // which opens a folder instead of cloning one.
                              auto* sheet = addSpaceSheet(stage, "");
                              sheet->setMode(AddSpaceSheet::Mode::open);
                              return sheet;
                          },
                          Appearance::light, QSize()});
    // Both appearances share one function. It does not capture the appearance, which goes into the
    // scene's name and its appearance field.
    for (const auto appearance : {Appearance::light, Appearance::dark}) {
        registerScene("git", {appearance == Appearance::light ? "git-add-space-found-light" : "git-add-space-found-dark",
                              [](Stage& stage) -> QWidget* {
                                  // The repository must be there before the sheet starts to clone
                                  // it.
                                  const auto repository = teamRepository(stage);
                                  auto* sheet = addSpaceSheet(stage, "file://" + repository.string());
                                  sheet->findChild<QPushButton*>(QStringLiteral("clone.start"))->click();
                                  // A local clone takes a moment: wait for its outcome.
                                  auto* outcome = sheet->findChild<QLabel*>(QStringLiteral("clone.outcome"));
                                  QElapsedTimer waited;
                                  waited.start();
                                  // Waits until the outcome label has text, for at most 20
                                  // seconds. After that the sheet is returned as it stands, so a
                                  // clone that never ends cannot hang the drawing.
                                  while (outcome->text().isEmpty() && waited.elapsed() < 20000) {
                                      // Has to stay inside the loop: the outcome reaches the label
                                      // through events, and this thread is the one that handles
                                      // them.
                                      stage.settle();
                                      // A short pause keeps the loop from spinning; with 20 ms a
                                      // pass it runs about 1000 times at most.
                                      QThread::msleep(20);
                                  }
                                  return sheet;
                              },
                              appearance, QSize()});
    }
    registerScene("git", {"git-delete-branch-light",
                          [](Stage& stage) -> QWidget* {
                              auto* holder = new QObject;
                              auto git = stageGit(stage, holder);
                              auto* alert = makeDeleteBranchAlert(
                                  git,
                                  // Worded as the model words it, in the chosen language.
                                  {"feature/returns",
                                   KelvorPlatform::tr(willBeLostText,
                                                      {joinedList({KelvorPlatform::tr(changesLeftText, {"2"}),
                                                                   KelvorPlatform::tr(commitNotOnServerText, {"127.0.0.1"})})}),
                                   true},
                                  nullptr);
                              holder->setParent(alert);
                              return alert;
                          },
                          Appearance::light, QSize()});
}

} // namespace KelvorTrevix::ui
