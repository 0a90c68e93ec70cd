/*
 * Builds the dialogs that git and the app's git features ask their questions in, and registers
 * with the presenter which model property opens which dialog. A property on the model holds the
 * open question; the presenter hands its value to a make function here, which builds the widgets
 * and wires the buttons. The git buttons write back to the model or clear the property, mostly
 * without closing the dialog themselves, while the token and file sheets also close directly.
 * Handlers of the git sheets hold their model weakly and do nothing once it is gone. Confirm
 * buttons are mostly added without an action and wired afterwards, because their handlers need the
 * button and the fields.
 */
#include <KelvorTrevix/ui/git/GitSheets.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/git/ChooseFilesTexts.h>
#include <KelvorTrevix/model/git/GitSheetTexts.h>
#include <KelvorTrevix/model/git/MoveTokenTexts.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <KelvorTrevix/ui/foundation/Clipboard.h>
#include <KelvorTrevix/ui/foundation/FilePanels.h>
#include <KelvorTrevix/ui/foundation/MarkedField.h>
#include <KelvorTrevix/ui/foundation/PlainToolTip.h>
#include <KelvorTrevix/ui/foundation/Presenter.h>
#include <KelvorTrevix/ui/foundation/QtString.h>
#include <KelvorTrevix/ui/foundation/UrlOpener.h>
#include <KelvorTrevix/ui/foundation/ViewContext.h>
#include <KelvorTrevix/ui/git/AddSpaceSheet.h>
#include <KelvorTrevix/ui/git/ConflictsPage.h>
#include <KelvorTrevix/ui/git/GitText.h>
#include <KelvorTrevix/ui/shared/GitSheet.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <KelvorTrevix/ui/shared/SurfaceList.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <filesystem>
#include <variant>

namespace KelvorTrevix::ui {

namespace {

namespace SheetTexts = KelvorTrevix::GitSheetTexts;
using KelvorDesign::Shade;

// A monospaced, selectable block on the text background: a command, a key, git's output.
QLabel* codeBlock(const QString& text, QFont font, int margin)
{
    // The label takes its text through plainLabel, since commands and git's output may hold
    // characters that a label would otherwise read as markup.
    auto* label = plainLabel(text);
    // The family name asks for the system's monospaced font; the style hint is what Qt falls back
    // on when no family of that name matches. The font came in by value, so the caller's own font
    // keeps its family.
    font.setFamily(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    label->setFont(font);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setWordWrap(true);
    label->setContentsMargins(margin, margin, margin, margin);
    // A child label leaves its background to its parent unless it is told to fill it. Without this
    // line the Window colour set below would not show.
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, textBackgroundColor(palette));
    label->setPalette(palette);
    return label;
}

// A line edit with its placeholder and the object name it can be found by. A secret one shows dots
// in place of the typed characters, and Qt then also refuses to copy or cut from it.
QLineEdit* field(const QString& placeholder, const char* name, bool secret)
{
    auto* edit = new QLineEdit;
    edit->setPlaceholderText(placeholder);
    edit->setObjectName(QString::fromLatin1(name));
    if (secret)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// ---- Credential sheet

GitSheet* credentialSheet(const std::shared_ptr<Credentials>& credentials, const Credentials::Prompt& prompt, QWidget* window)
{
    auto* sheet = new GitSheet("git.credentials", 440, window);
    // Only the answerer closes it: Escape presses Cancel, which answers.
    sheet->setClosesOnEscape(false);
    // The handlers outlive this call, so they hold the credentials weakly: an open sheet doesn't
    // keep them alive, and a click after they are gone does nothing.
    std::weak_ptr<Credentials> weak = credentials;
    auto cancel = [weak] {
        if (auto c = weak.lock())
            c->cancel();
    };
    // A refused value (a line break in it) keeps the sheet and says why.
    auto* refused = new QLabel;
    // Called from the click handlers when a value wasn't taken. The label starts hidden and takes
    // no room, so the sheet has to be resized once it shows.
    auto refuse = [refused, sheet] {
        refused->setText(GitText::tr("A line break can’t be part of this value. Type it again."));
        refused->show();
        sheet->adjustSize();
    };
    refused->setObjectName(QStringLiteral("credentials.refused"));
    refused->setTextFormat(Qt::PlainText);
    refused->setWordWrap(true);
    setShade(refused, Shade::red);
    refused->hide();

    // The visitor is compiled once for each alternative of the prompt's kind, and if constexpr
    // keeps just the matching branch. The last branch takes whatever the others don't name, so an
    // alternative added later would land there and compile only if it has a prompt member.
    std::visit(
        [&](const auto& kind) {
            using K = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<K, Credentials::Prompt::SignIn>) {
                sheet->setObjectName(QStringLiteral("git.credentials.signIn"));
                sheet->setTitle("lock", qString(SheetTexts::signInTitle(kind.host)));
                sheet->addText(qString(SheetTexts::signInHint(kind.host)));
                auto* form = new QFormLayout;
                form->setContentsMargins(0, 0, 0, 0);
                auto* user = field(GitText::tr("Username"), "signin.username", false);
                // Taken from the remote's address: shown with its marks, sent as it is written.
                auto exactUser = std::make_shared<std::string>(kind.username);
                // The order matters. The marked text is put in the field before followEveryChange
                // starts to listen; the other way round, setting it would count as an edit and the
                // marks would end up in the name that is sent.
                showMarked(user, *exactUser);
                // Copying asks for the string at that moment rather than keeping a copy, so after
                // an edit the clipboard gets the edited name.
                copyExactText(user, [exactUser] { return *exactUser; });
                // Every change of the field, typed or set, is an edit of the exact name.
                followEveryChange(user, exactUser);
                auto* token = field(GitText::tr("Token"), "signin.token", true);
                form->addRow(GitText::tr("Username"), user);
                // A known hosting service names its secret a personal access token; for other
                // hosts the label leaves room for a password. The same test decides below whether
                // the help link appears.
                form->addRow(SheetTexts::hostingService(kind.host) ? GitText::tr("Personal access token") : GitText::tr("Password or token"),
                             token);
                auto* holder = new QWidget;
                holder->setLayout(form);
                sheet->addWidget(holder);
                // Stays null when the prompt can't be forgotten. The click handler reads that as
                // yes, so the box has a say only when it is on the sheet.
                QCheckBox* remember = nullptr;
                if (kind.canForget) {
                    remember = new QCheckBox(GitText::tr("Remember in your keyring"));
                    remember->setObjectName(QStringLiteral("signin.remember"));
                    remember->setChecked(true);
                    remember->setToolTip(GitText::tr("Saved in your keyring: KelvorTrevix answers git with it next time."));
                    sheet->addWidget(remember);
                }
                if (auto service = SheetTexts::hostingService(kind.host)) {
                    auto* link = new QPushButton(GitText::tr("How to create a token on %1").arg(qString(service->name)));
                    link->setObjectName(QStringLiteral("signin.help"));
                    link->setFlat(true);
                    // Buttons in a dialog take over the Enter key when they have the focus.
                    // Turning that off leaves Enter to the sheet's own default button.
                    link->setAutoDefault(false);
                    link->setCursor(Qt::PointingHandCursor);
                    link->setStyleSheet(QStringLiteral("QPushButton { color: palette(link); text-align: left; padding: 0; }"));
                    // The address is copied into the handler, because service lives only as long
                    // as this if statement.
                    QObject::connect(link, &QPushButton::clicked, link, [url = service->help] { UrlOpener::open(url); });
                    sheet->addWidget(link);
                }
                if (kind.error) {
                    auto* error = sheet->addText(qString(*kind.error), Shade::red);
                    error->setObjectName(QStringLiteral("signin.error"));
                }
                sheet->addWidget(refused);
                sheet->addButton("signin.cancel", GitText::tr("Cancel"), cancel, false, true);
                // The last two flags of addButton mark the default button and the cancel button.
                // The action stays empty here since the handler below has to ask send itself
                // whether it is enabled.
                auto* send = sheet->addButton("signin.send", GitText::tr("Sign In"), {}, true);
                // Runs at each edit of either field and once right away, so the button's first
                // state already matches the prefilled name and the empty token. It tests the name
                // as shown, while the click sends exactUser.
                auto update = [=] {
                    send->setEnabled(SheetTexts::canSend(user->text().toStdString(), token->text().toStdString(), true));
                };
                QObject::connect(user, &QLineEdit::textChanged, send, update);
                QObject::connect(token, &QLineEdit::textChanged, send, update);
                update();
                // A false from signIn means the value wasn't taken. The reason is shown only while
                // a prompt is still open: if the question went away in the meantime, there is
                // nothing left to type again for.
                QObject::connect(send, &QPushButton::clicked, send, [=] {
                    auto c = weak.lock();
                    if (!c || !send->isEnabled())
                        return;
                    if (!c->signIn(*exactUser, token->text().toStdString(), !remember || remember->isChecked())
                        && c->prompt.get())
                        refuse();
                });
                (kind.username.empty() ? user : static_cast<QLineEdit*>(token))->setFocus();
            } else if constexpr (std::is_same_v<K, Credentials::Prompt::Passphrase>) {
                sheet->setObjectName(QStringLiteral("git.credentials.passphrase"));
                sheet->setTitle("key", GitText::tr("Unlock your SSH key"));
                // The overload with an error code doesn't throw. A missing or unreadable path
                // comes out as false, and the message is worded for a key file that isn't there.
                std::error_code error;
                const bool exists = std::filesystem::is_regular_file(kind.key, error);
                sheet->addText(qString(SheetTexts::passphraseMessage(kind.key, exists)));
                auto* secret = field(GitText::tr("Passphrase"), "ssh.passphrase", true);
                sheet->addWidget(secret);
                if (kind.retry)
                    sheet->addText(GitText::tr("Wrong passphrase. Try again."), Shade::red)
                        ->setObjectName(QStringLiteral("ssh.retry"));
                sheet->addWidget(refused);
                sheet->addButton("ssh.cancel", GitText::tr("Cancel"), cancel, false, true);
                auto* send = sheet->addButton("ssh.unlock", GitText::tr("Unlock"), {}, true);
                // There is no user name here, so an empty one goes in and the last argument is
                // false, where the sign-in sheet passes true. The password sheet below makes the
                // same call.
                auto update = [=] { send->setEnabled(SheetTexts::canSend({}, secret->text().toStdString(), false)); };
                QObject::connect(secret, &QLineEdit::textChanged, send, update);
                update();
                QObject::connect(send, &QPushButton::clicked, send, [=] {
                    auto c = weak.lock();
                    // The tests run in this order for a reason: the credentials must still exist
                    // and the button be enabled before the value is sent, and the prompt is looked
                    // at after answer, which may have changed it.
                    if (c && send->isEnabled() && !c->answer(secret->text().toStdString(), false) && c->prompt.get())
                        refuse();
                });
                secret->setFocus();
            } else if constexpr (std::is_same_v<K, Credentials::Prompt::HostKey>) {
                sheet->setObjectName(QStringLiteral("git.credentials.hostKey"));
                sheet->setTitle("network", qString(SheetTexts::hostKeyTitle(kind.host)));
                sheet->addText(qString(SheetTexts::hostKeyMessage(kind.host)));
                // Key type and fingerprint share one block, parted by a space, so both can be
                // selected and compared in one go.
                auto* key = codeBlock(qString(kind.keyType + " " + kind.fingerprint), calloutFont(), 8);
                key->setObjectName(QStringLiteral("ssh.fingerprint"));
                sheet->addWidget(key);
                auto* note = sheet->addText(GitText::tr("Connecting remembers the server in ~/.ssh/known_hosts, as a terminal does."));
                note->setFont(captionFont());
                // Makes the handler for one fixed reply. It keeps the bare pointer, which holds
                // because both callers pass string literals; a text built at run time would have
                // to be copied.
                auto answer = [weak](const char* text) {
                    return [weak, text] {
                        if (auto c = weak.lock())
                            c->answer(text, false);
                    };
                };
                // Cancel replies no here, where the other credential sheets call cancel: the
                // question is a yes or no one, and refusing the server is a proper answer to it.
                sheet->addButton("ssh.cancel", GitText::tr("Cancel"), answer("no"), false, true);
                sheet->addButton("ssh.connect", GitText::tr("Connect"), answer("yes"), true);
            } else {
                sheet->setObjectName(QStringLiteral("git.credentials.password"));
                sheet->setTitle("lock", GitText::tr("Git needs a password"));
                sheet->addText(nameText(kind.prompt), std::nullopt);
                auto* secret = field(GitText::tr("Password"), "password.secret", true);
                sheet->addWidget(secret);
                sheet->addWidget(refused);
                sheet->addButton("password.cancel", GitText::tr("Cancel"), cancel, false, true);
                // Wired like the unlock button: enabled by canSend, and a refused password leaves
                // the sheet open with the reason in red.
                auto* send = sheet->addButton("password.ok", GitText::tr("OK"), {}, true);
                auto update = [=] { send->setEnabled(SheetTexts::canSend({}, secret->text().toStdString(), false)); };
                QObject::connect(secret, &QLineEdit::textChanged, send, update);
                update();
                QObject::connect(send, &QPushButton::clicked, send, [=] {
                    auto c = weak.lock();
                    if (c && send->isEnabled() && !c->answer(secret->text().toStdString(), false) && c->prompt.get())
                        refuse();
                });
                secret->setFocus();
            }
        },
        prompt.kind);
    return sheet;
}

} // namespace

QDialog* makeCredentialSheet(const std::shared_ptr<Credentials>& credentials, const Credentials::Prompt& prompt, QWidget* window)
{
    return credentialSheet(credentials, prompt, window);
}

// Shows what went wrong, with steps to follow when SSH was refused, git's output when there is
// any, and the buttons that suit the problem. The problem is read while the sheet is built and is
// not kept by a handler.
QDialog* makeProblemSheet(const std::shared_ptr<GitModel>& git, const GitProblem& problem, QWidget* window)
{
    auto* sheet = new GitSheet("git.problem", 480, window);
    sheet->setTitle("exclamationmark.triangle", qString(problem.title));
    sheet->addText(qString(problem.message))->setObjectName(QStringLiteral("problem.message"));
    // The three steps fit a refused SSH connection only; for the other kinds the message stands
    // alone.
    if (problem.kind == GitProblem::Kind::sshRefused) {
        auto* hint = new QWidget;
        hint->setObjectName(QStringLiteral("problem.sshHint"));
        auto* lines = new QVBoxLayout(hint);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(6);
        // Adds one wrapped step to the hint. It captures by reference, which is fine as long as it
        // is called within this block and never handed to a signal.
        auto line = [&](const QString& text) {
            auto* label = plainLabel(text);
            label->setFont(calloutFont());
            label->setWordWrap(true);
            lines->addWidget(label);
        };
        line(GitText::tr("1. Load your key in a terminal:"));
        auto* commandRow = new QHBoxLayout;
        // An owned copy, so the block shows and the Copy button puts on the clipboard the very
        // same text.
        const std::string command(SheetTexts::sshAddCommand);
        commandRow->addWidget(codeBlock(qString(command), calloutFont(), 6), 1);
        auto* copy = new QPushButton(GitText::tr("Copy"));
        copy->setObjectName(QStringLiteral("problem.copy"));
        copy->setAutoDefault(false);
        QObject::connect(copy, &QPushButton::clicked, copy, [command] { Clipboard::copyText(command, false); });
        commandRow->addWidget(copy);
        lines->addLayout(commandRow);
        line(GitText::tr("2. Check with whoever manages the repository that your account can open it."));
        line(GitText::tr("3. No SSH key? Use the HTTPS address of the repository: KelvorTrevix asks for a token in its own window."));
        sheet->addWidget(hint);
    }
    if (!problem.output.empty()) {
        // The toggle's words and the output area start from the same flag, outputIntroduced. They
        // have to agree, since each click flips the area and then words the toggle after the new
        // state.
        auto* toggle = new QPushButton(qString(SheetTexts::outputToggle(problem.outputIntroduced)));
        toggle->setObjectName(QStringLiteral("problem.output.toggle"));
        toggle->setFlat(true);
        toggle->setAutoDefault(false);
        toggle->setCursor(Qt::PointingHandCursor);
        toggle->setStyleSheet(QStringLiteral("QPushButton { color: palette(link); text-align: left; padding: 0; }"));
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(toggle);
        row->addStretch(1);
        auto* holder = new QWidget;
        holder->setLayout(row);
        sheet->addWidget(holder);
        auto* scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("problem.output"));
        scroll->setWidgetResizable(true);
        // The scroll bar stays in view, so output longer than the 140 pixels below is seen to go
        // on.
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scroll->setMaximumHeight(140);
        // Git's own words, which quote paths and names from outside: every character shows.
        auto* output = codeBlock(exactText(problem.output), captionFont(), 8);
        output->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        scroll->setWidget(output);
        scroll->setVisible(problem.outputIntroduced);
        sheet->addWidget(scroll);
        QObject::connect(toggle, &QPushButton::clicked, sheet, [toggle, scroll, sheet] {
            // isHidden tells whether the area itself was hidden. isVisible would also be false
            // whenever the sheet around it isn't on screen, and the first click could then go the
            // wrong way.
            const bool shows = scroll->isHidden();
            scroll->setVisible(shows);
            toggle->setText(qString(SheetTexts::outputToggle(shows)));
            sheet->adjustSize();
        });
    }
    std::weak_ptr<GitModel> weak = git;
    // GitSheetTexts decides which buttons a problem gets, with their words and roles; this loop
    // only ties each action to a call on the model. A new action needs a case here, or its button
    // gets an empty function.
    for (const auto& button : SheetTexts::problemButtons(problem)) {
        std::function<void()> action;
        switch (button.action) {
        case SheetTexts::ProblemButton::Action::close:
            action = [weak] {
                // Clearing the property ends the problem in the model; the handler doesn't close
                // the sheet itself.
                if (auto g = weak.lock())
                    g->problem.set(std::nullopt);
            };
            break;
        case SheetTexts::ProblemButton::Action::retry:
            action = [weak] {
                if (auto g = weak.lock())
                    g->tryAgain();
            };
            break;
        case SheetTexts::ProblemButton::Action::publish:
            action = [weak] {
                if (auto g = weak.lock())
                    g->publishFromProblem();
            };
            break;
        }
        // The button's name gets the problem prefix for its object name, so a button named retry
        // is found as problem.retry.
        sheet->addButton("problem." + button.name, qString(button.text), std::move(action), button.isDefault, button.isCancel);
    }
    return sheet;
}

// Asks for the name and email that git needs before it can commit. The name is prefilled from the
// user's account, and the focus goes to the first field likely to need typing: the name when it is
// empty, otherwise the email.
QDialog* makeIdentitySheet(const std::shared_ptr<GitModel>& git, QWidget* window)
{
    auto* sheet = new GitSheet("git.identity", 440, window);
    sheet->setTitle("person", GitText::tr("Who makes these commits?"));
    sheet->addText(GitText::tr("Git writes a name and an email on every commit. They’re used for all your git repositories on this "
                            "computer, also from a terminal."));
    auto* form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    auto* name = field(GitText::tr("Name"), "identity.name", false);
    name->setText(qString(SheetTexts::currentUserFullName()));
    auto* email = field(GitText::tr("Email"), "identity.email", false);
    form->addRow(GitText::tr("Name"), name);
    form->addRow(GitText::tr("Email"), email);
    auto* holder = new QWidget;
    holder->setLayout(form);
    sheet->addWidget(holder);
    std::weak_ptr<GitModel> weak = git;
    sheet->addButton("identity.cancel", GitText::tr("Cancel"),
                     [weak] {
                         // The request is cleared only if one is still set, so a Cancel that comes
                         // after it was settled changes nothing.
                         if (auto g = weak.lock(); g && g->identityRequest.get())
                             g->identityRequest.set(std::nullopt);
                     },
                     false, true);
    auto* commit = sheet->addButton("identity.commit", GitText::tr("Commit"), {}, true);
    // The check gets the raw text, while the save below trims both values. Spaces around a name
    // are therefore no part of what is stored.
    auto update = [=] { commit->setEnabled(SheetTexts::canSaveIdentity(name->text().toStdString(), email->text().toStdString())); };
    QObject::connect(name, &QLineEdit::textChanged, commit, update);
    QObject::connect(email, &QLineEdit::textChanged, commit, update);
    update();
    // The values are read at the click, not when the sheet was built, so the last edits count.
    QObject::connect(commit, &QPushButton::clicked, commit, [=] {
        auto g = weak.lock();
        if (g && commit->isEnabled())
            g->saveIdentity(SheetTexts::trimmed(name->text().toStdString()), SheetTexts::trimmed(email->text().toStdString()));
    });
    (name->text().isEmpty() ? name : email)->setFocus();
    return sheet;
}

// Asks what to do with uncommitted changes when the branch is switched: bring them along or leave
// them behind. The branch and the number of changes are read once as the sheet is built, so later
// changes in the repository don't alter the question.
QDialog* makeSwitchBranchSheet(const std::shared_ptr<GitModel>& git, GitModel::SwitchRequest request, QWidget* window)
{
    auto* sheet = new GitSheet("git.switchBranch", 460, window);
    const auto current = git->status->branch;
    const auto changes = static_cast<std::int64_t>(git->rows->size());
    sheet->setTitle("arrow.triangle.branch", qString(SheetTexts::switchTitle(request.target.name)));
    sheet->addText(qString(SheetTexts::switchQuestion(changes, current)))->setObjectName(QStringLiteral("switch.question"));
    auto* group = new QButtonGroup(sheet);
    auto* options = new QWidget;
    options->setObjectName(QStringLiteral("switch.mode"));
    auto* optionColumn = new QVBoxLayout(options);
    optionColumn->setContentsMargins(0, 0, 0, 0);
    optionColumn->setSpacing(8);
    // Adds one choice: a radio button with its explanation below it, indented by 24 pixels to line
    // up with the title. It captures locals by reference and is used only while the sheet is
    // built.
    auto option = [&](TrevixKit::SwitchMode mode, const std::string& title, const QString& detail, const char* name) {
        auto* radio = new QRadioButton(qString(title));
        radio->setObjectName(QString::fromLatin1(name));
        // The mode's number becomes the button's id in the group, which lets the confirm button
        // turn checkedId straight back into a mode. An id picked in any other way would switch
        // with the wrong mode.
        group->addButton(radio, static_cast<int>(mode));
        radio->setChecked(mode == request.mode);
        optionColumn->addWidget(radio);
        auto* second = plainLabel(detail);
        second->setFont(captionFont());
        second->setWordWrap(true);
        second->setContentsMargins(24, 0, 0, 0);
        setShade(second, Shade::secondary);
        optionColumn->addWidget(second);
    };
    option(TrevixKit::SwitchMode::bring, SheetTexts::bringTitle(request.target.name),
           GitText::tr("Useful when you started on the wrong branch."), "switch.bring");
    // Leaving changes behind isn't offered for every state of the current branch. current is an
    // optional and is dereferenced only once offersLeave has agreed to it.
    if (SheetTexts::offersLeave(current))
        option(TrevixKit::SwitchMode::leave, SheetTexts::leaveTitle(*current),
               GitText::tr("They wait there and come back when you return. The branch menu shows them."), "switch.leave");
    // The asked mode may have no button: a request for leave, with leave not offered, checks
    // nothing above. Then the first choice, bring, is checked, since checkedId would otherwise be
    // -1 and no mode.
    if (!group->checkedButton())
        group->buttons().first()->setChecked(true);
    sheet->addWidget(options);
    std::weak_ptr<GitModel> weak = git;
    sheet->addButton("switch.cancel", GitText::tr("Cancel"),
                     [weak] {
                         if (auto g = weak.lock())
                             g->switchRequest.set(std::nullopt);
                     },
                     false, true);
    // The target is copied into the handler; request is a parameter and is gone by the time of the
    // click.
    sheet->addButton("switch.confirm", GitText::tr("Switch Branch"), [weak, group, target = request.target] {
        if (auto g = weak.lock())
            g->switchBranch(target, static_cast<TrevixKit::SwitchMode>(group->checkedId()));
    }, true);
    return sheet;
}

// Asks for a branch name, checks it in the background and creates the branch if the check finds no
// fault. The field starts with newBranchStart, so the user adds to it rather than starting from
// nothing.
QDialog* makeNewBranchSheet(const std::shared_ptr<GitModel>& git, QWidget* window)
{
    auto* sheet = new GitSheet("git.newBranch", 440, window);
    sheet->setTitle("arrow.triangle.branch", GitText::tr("New Branch"));
    auto* form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    auto* name = field(GitText::tr("Name"), "branch.name", false);
    name->setText(qString(std::string(SheetTexts::newBranchStart)));
    form->addRow(GitText::tr("Name"), name);
    auto* holder = new QWidget;
    holder->setLayout(form);
    sheet->addWidget(holder);
    sheet->addText(qString(SheetTexts::newBranchExplanation(git->status->branch, static_cast<std::int64_t>(git->rows->size()))))
        ->setObjectName(QStringLiteral("branch.explanation"));
    // Made empty and hidden; the check's result fills it.
    auto* problem = sheet->addText({}, Shade::red);
    problem->setObjectName(QStringLiteral("branch.problem"));
    problem->hide();
    std::weak_ptr<GitModel> weak = git;
    sheet->addButton("branch.cancel", GitText::tr("Cancel"),
                     [weak] {
                         if (auto g = weak.lock())
                             g->showsNewBranch.set(false);
                     },
                     false, true);
    // The check ends later, when the sheet may be closed and deleted. This pointer turns null
    // then, which the bare pointers to name and problem don't, so it has to be tested before they
    // are touched.
    QPointer<GitSheet> guard(sheet);
    auto create = [weak, guard, name, problem] {
        auto g = weak.lock();
        if (!g || !guard)
            return;
        // The text is read once and travels with the check. An edit made while the check runs
        // doesn't slip through: the name that was checked is the name that is created.
        const std::string typed = name->text().toStdString();
        KelvorPlatform::spawn(g->executor(), g->nameProblem(typed),
                              [weak, guard, problem, typed](KelvorPlatform::Outcome<std::optional<std::string>> outcome) {
                                  // Both outcomes meet here: text holds the reason the name was
                                  // refused or the message of a check that failed. Empty means the
                                  // name is fine, so an exception can't pass for approval.
                                  std::optional<std::string> text;
                                  try {
                                      text = outcome.get();
                                  } catch (const std::exception& error) {
                                      text = error.what();
                                  }
                                  // Locked anew, as the model isn't kept alive while the check
                                  // runs.
                                  auto g = weak.lock();
                                  if (!g || !guard)
                                      return;
                                  if (text) {
                                      problem->setText(qString(*text));
                                      problem->show();
                                      guard->adjustSize();
                                      return;
                                  }
                                  g->createBranch(typed);
                              });
    };
    sheet->addButton("branch.create", GitText::tr("Create Branch"), create, true);
    QObject::connect(name, &QLineEdit::returnPressed, sheet, create);
    // The cursor goes behind the prefilled start with nothing selected, so the first key adds to
    // the text instead of replacing it.
    name->setFocus();
    name->deselect();
    name->setCursorPosition(name->text().size());
    return sheet;
}

// Offers to move secrets written in an item into environment variables, with one name field per
// suggested name. Tokens, places and suggested names are lists matched by position, so the order
// in which they come from the model has to be kept.
QDialog* makeMoveTokenSheet(AppModel& model, const std::string& itemID, QWidget* window)
{
    namespace Move = KelvorTrevix::MoveTokenTexts;
    auto* sheet = new GitSheet("git.moveToken", 460, window);
    // Filled once as it opens: fresh findings and suggestions every time.
    std::optional<std::string> environmentID = model.activeEnvironmentID();
    // Without an active environment the first one is proposed. With no environments at all the id
    // may stay empty, and the model gets it that way.
    const auto& environments = model.environments.get();
    if (!environmentID && !environments.empty())
        environmentID = environments.front().id;
    std::vector<TrevixKit::WrittenSecrets::Finding::Place> places;
    for (const auto& finding : model.tokenFindings(itemID))
        places.push_back(finding.place);
    const auto tokens = model.tokenValues(itemID);
    const auto names = model.suggestedTokenNames(itemID, environmentID);
    const std::size_t count = places.size();

    sheet->setTitle("key", qString(Move::title(places)));
    sheet->addText(qString(Move::explanation(places, environments.size())))->setObjectName(QStringLiteral("token.explanation"));
    auto* form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    std::vector<QLineEdit*> fields;
    // The rows follow the suggested names, and the label is looked up by the same index with a
    // check of its range. A single place gets the plain label and the name token.name; with two
    // places the fields are token.name.0 and token.name.1.
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto* edit = new QLineEdit(qString(names[i]));
        edit->setPlaceholderText(GitText::tr("Variable name"));
        edit->setObjectName(count <= 1 ? QStringLiteral("token.name") : QStringLiteral("token.name.%1").arg(i));
        const QString label = count <= 1 ? GitText::tr("Variable name") : qString(i < places.size() ? Move::tokenPlaceLabel(places[i]) : std::string());
        form->addRow(label, edit);
        fields.push_back(edit);
    }
    auto* holder = new QWidget;
    holder->setLayout(form);
    sheet->addWidget(holder);
    // Null when there is no environment to pick from; the lambdas below test for that.
    QComboBox* picker = nullptr;
    if (!environments.empty()) {
        auto* row = new QFormLayout;
        row->setContentsMargins(0, 0, 0, 0);
        picker = new QComboBox;
        picker->setObjectName(QStringLiteral("token.environment"));
        for (const auto& environment : environments) {
            // The item shows the name and carries the id as its data, so two environments with the
            // same name are still told apart.
            picker->addItem(nameText(environment.name), qString(environment.id));
            if (environmentID == environment.id)
                picker->setCurrentIndex(picker->count() - 1);
        }
        row->addRow(qString(Move::pickerTitle(places)), picker);
        auto* pickerHolder = new QWidget;
        pickerHolder->setLayout(row);
        sheet->addWidget(pickerHolder);
        if (environments.size() >= 2)
            sheet->addText(qString(Move::otherEnvironmentsNote(count)))->setFont(captionFont());
    }
    auto* message = plainLabel({});
    message->setObjectName(QStringLiteral("token.message"));
    message->setFont(captionFont());
    message->setWordWrap(true);
    sheet->addWidget(message);

    // Reads the picker at each call, since the choice may change while the sheet is open. Without
    // a picker the id worked out at the start is used.
    const auto currentEnvironment = [picker, environmentID]() -> std::optional<std::string> {
        if (!picker)
            return environmentID;
        return picker->currentData().toString().toStdString();
    };
    const auto typedNames = [fields] {
        std::vector<std::string> typed;
        for (auto* field : fields)
            typed.push_back(field->text().toStdString());
        return typed;
    };
    // The call names QDialog's own reject, so it isn't dispatched to an override in a derived
    // class.
    sheet->addButton("token.cancel", GitText::tr("Cancel"), [sheet] { sheet->QDialog::reject(); }, false, true);
    auto* move = sheet->addButton("token.move", qString(Move::moveButton(places)), {}, true);
    AppModel* app = &model;
    // Runs at each change of a name or of the environment. A name problem is red and blocks the
    // move; a variable that already holds another value is orange and leaves the button enabled,
    // as replacing it is the user's choice. The first hit ends the run, so one message shows at a
    // time.
    auto update = [=] {
        const auto typed = typedNames();
        const auto problem = Move::nameProblem(typed);
        move->setEnabled(!typed.empty() && !problem);
        // The object name tells which message shows. It is set back on every run, because an
        // earlier run may have left it at token.replaces.
        message->setObjectName(QStringLiteral("token.message"));
        if (problem) {
            message->setText(qString(*problem));
            setShade(message, Shade::red);
            message->show();
            return;
        }
        // Trimmed before the lookup, as the move below does too, so the warning is about the
        // variable that would really be written.
        const auto trimmed = Move::trimmedNames(typed);
        for (std::size_t i = 0; i < trimmed.size(); ++i) {
            // A field without a token at its index is looked up with no value instead of reading
            // past the end.
            const std::optional<std::string> token = i < tokens.size() ? tokens[i] : std::nullopt;
            if (auto holder = app->otherValueHolder(trimmed[i], token, currentEnvironment())) {
                message->setText(qString(Move::replaceWarning(trimmed[i], *holder)));
                message->setObjectName(QStringLiteral("token.replaces"));
                setShade(message, Shade::orange);
                message->show();
                return;
            }
        }
        message->hide();
    };
    for (auto* field : fields)
        QObject::connect(field, &QLineEdit::textChanged, move, update);
    if (picker)
        QObject::connect(picker, &QComboBox::currentIndexChanged, move, update);
    update();
    QObject::connect(move, &QPushButton::clicked, sheet, [=] {
        if (!move->isEnabled())
            return;
        // The names are read and trimmed again at the click. The sheet closes right after the
        // call, without waiting for a result.
        app->moveTokens(itemID, Move::trimmedNames(typedNames()), currentEnvironment());
        sheet->accept();
    });
    return sheet;
}

// Lets the user tick which files of a folder become a space. The state lives in the shared
// request: handlers change the request and then run fill, which draws the whole list from it
// again, so the widgets never hold a choice of their own.
QDialog* makeChooseFilesSheet(AppModel& model, const ChooseFilesRequest& original, QWidget* window)
{
    namespace Files = KelvorTrevix::ChooseFilesTexts;
    using TrevixKit::FoundFile;
    auto* sheet = new GitSheet("git.chooseFiles", 480, window);
    // The sheet edits its own copy; the model sees it only on Open or Done.
    auto request = std::make_shared<ChooseFilesRequest>(original);
    // A path that ends in a slash has an empty filename. For /work/shop/ the parent path is
    // /work/shop, whose filename gives shop; for /work/shop the filename is shop at once.
    const std::string folderName = request->top.filename().empty() ? request->top.parent_path().filename().string()
                                                                    : request->top.filename().string();
    sheet->setTitle("chevron.left.forwardslash.chevron.right", nameText(folderName));
    auto* intro = sheet->addText({});
    auto* list = new QListWidget;
    list->setObjectName(QStringLiteral("chooseFiles.list"));
    list->setSelectionMode(QAbstractItemView::NoSelection);
    showOnSurface(list);
    sheet->addWidget(list);
    auto* globalsNote = sheet->addText(GitText::tr("Chosen, the repository’s globals are this space’s globals and your team shares them. "
                                                "This computer’s globals come back when you untick them."));
    globalsNote->setFont(captionFont());
    auto* choose = sheet->addLeadingButton("chooseFiles.add", GitText::tr("Choose a File or Folder…"));
    auto* create = sheet->addLeadingButton("chooseFiles.create", GitText::tr("Create a Folder…"));
    sheet->addButton("chooseFiles.cancel", GitText::tr("Cancel"), [sheet] { sheet->QDialog::reject(); }, false, true);
    // The button's words are worked out here once; fill changes whether it is enabled, not what it
    // says.
    auto* open = sheet->addButton("chooseFiles.open", qString(Files::confirmButton(*request)), {}, true);
    // Held in a shared pointer because several handlers, and the callback of the file panel, run
    // it long after this function has returned.
    auto fill = std::make_shared<std::function<void()>>();
    *fill = [=] {
        // Filling sets check states, and each would emit itemChanged, whose handler runs fill
        // again. The list is kept quiet until this function ends.
        const QSignalBlocker quiet(list);
        list->clear();
        const bool empty = request->found.empty();
        intro->setText(qString(Files::intro(*request)));
        list->setVisible(!empty);
        create->setVisible(empty);
        bool globals = false;
        // Goes through the found entries once per kind, so the sections come in this order
        // whatever the order in found. A kind without entries gets no title, since the title is
        // added at its first entry.
        for (auto kind : {FoundFile::Kind::collection, FoundFile::Kind::environment, FoundFile::Kind::globals}) {
            bool any = false;
            for (const auto& entry : request->found) {
                if (entry.kind != kind)
                    continue;
                if (!any) {
                    auto* section = new QListWidgetItem(qString(Files::sectionTitle(kind)), list);
                    // A title, not a choice; enabled, so it reads in the text colour, not greyed out.
                    section->setFlags(Qt::ItemIsEnabled);
                    QFont bold = list->font();
                    bold.setWeight(QFont::DemiBold);
                    section->setFont(bold);
                    section->setSizeHint(QSize(0, 28));
                    any = true;
                }
                globals = globals || kind == FoundFile::Kind::globals;
                const std::string tag = Files::isV3(entry.path) ? "   v3" : "";
                // Two lines: the name, then the path with its tag. An entry without a name shows
                // its path on both. The second line is told apart from the name by position alone,
                // so the name is isolated to keep its writing direction from spreading.
                auto* item = new QListWidgetItem(qString(isolated(visibleText(entry.name.empty() ? entry.path : entry.name)) + "\n" + visibleText(entry.path) + tag), list);
                // The shown text has been through visibleText and may differ from the path, so the
                // path itself is kept as data; the itemChanged handler finds the entry by it.
                item->setData(Qt::UserRole, qString(entry.path));
                // Ticking is the only thing a row allows; it can't be selected or edited.
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
                item->setCheckState(request->chosen.contains(entry.path) ? Qt::Checked : Qt::Unchecked);
                item->setSizeHint(QSize(0, 40));
                if (!tag.empty())
                    item->setToolTip(GitText::tr("Collection v3: one file per request, as another app writes them in repositories"));
            }
        }
        // The height is worked out from the entries, not from the widget, so it can't see the row
        // heights of 28 and 40 set above.
        list->setFixedHeight(Files::listHeight(request->found));
        globalsNote->setVisible(globals);
        // Nothing ticked means nothing to open.
        open->setEnabled(!request->chosen.empty());
        sheet->adjustSize();
    };
    // Everything needed from item is read before fill runs. fill clears the list, which deletes
    // its items, so item must not be used after that call.
    QObject::connect(list, &QListWidget::itemChanged, sheet, [=](QListWidgetItem* item) {
        const std::string path = item->data(Qt::UserRole).toString().toStdString();
        for (const auto& entry : request->found)
            if (entry.path == path)
                Files::setChosen(*request, entry, item->checkState() == Qt::Checked);
        (*fill)();
    });
    AppModel* app = &model;
    QObject::connect(choose, &QPushButton::clicked, sheet, [=] {
        OpenPanelRequest panel;
        panel.directory = request->top;
        panel.chooseFiles = true;
        panel.chooseFolders = true;
        panel.fileExtensions = {"json", "yaml", "yml"};
        panel.prompt = GitText::tr("Choose").toStdString();
        // The user may close the sheet while the panel is open. request is shared and survives
        // that, but fill works on bare pointers to the sheet's widgets, so the callback tests this
        // pointer before going on.
        QPointer<GitSheet> guard(sheet);
        // The panel is the sheet's child, so it shows over the sheet.
        auto panels = std::make_shared<FilePanels>(sheet);
        // Naming panels in the callback makes the lambda capture it, which keeps the panel object
        // alive until the answer arrives. Without that mention it would be released when this
        // click handler returns.
        KelvorPlatform::spawn(app->executor(), panels->open(panel),
                              [=](KelvorPlatform::Outcome<std::vector<std::filesystem::path>> outcome) {
                                  (void)panels;
                                  std::vector<std::filesystem::path> chosen;
                                  try {
                                      chosen = outcome.get();
                                  } catch (const std::exception&) {
                                      return;
                                  }
                                  // Closing the panel without a choice gives an empty list and
                                  // changes nothing. If more than one path comes back, the first
                                  // is used.
                                  if (!guard || chosen.empty())
                                      return;
                                  // Gives either an entry to add or a sentence saying why the path
                                  // can't be used. The sentence goes to the app's error message
                                  // and the list stays as it was.
                                  const auto added = Files::addedByHand(request->top, chosen.front());
                                  if (const auto* why = std::get_if<std::string>(&added)) {
                                      app->errorMessage.set(*why);
                                      return;
                                  }
                                  Files::addEntry(*request, std::get<TrevixKit::FoundFile>(added));
                                  (*fill)();
                              });
    });
    // This button shows while nothing was found. The sheet closes first, and the app then goes on
    // with the same folder; top is copied beforehand so it doesn't depend on the request.
    QObject::connect(create, &QPushButton::clicked, sheet, [=] {
        const auto top = request->top;
        sheet->QDialog::reject();
        app->chooseSpaceFolder(top);
    });
    // The model gets the edited copy here for the first time. The test repeats what the button's
    // enabled state already says.
    QObject::connect(open, &QPushButton::clicked, sheet, [=] {
        if (!request->chosen.empty())
            app->addTeamSpace(*request);
    });
    (*fill)();
    return sheet;
}

// Asks before a branch is deleted. The button's words depend on request.loses, and the name is
// copied into the handler because the request may be gone when it is clicked.
QDialog* makeDeleteBranchAlert(const std::shared_ptr<GitModel>& git, const GitModel::BranchDeletion& request, QWidget* window)
{
    std::weak_ptr<GitModel> weak = git;
    return makeAlert(window, "deleteBranch", qString(SheetTexts::deleteTitle(request.name)), qString(request.message),
                     {{"cancel", GitText::tr("Cancel"), AlertButton::Role::cancel, {}},
                      {"delete", qString(SheetTexts::deleteButton(request.loses)), AlertButton::Role::destructive, [weak, name = request.name] {
                           if (auto g = weak.lock())
                               g->deleteBranch(name);
                       }}});
}

// Ties each question in the models to the sheet that asks it. Called with a presenter and a
// context whose model has to outlive the presenter, as the handlers keep a reference to it.
void registerGitSheets(Presenter& presenter, ViewContext& context)
{
    AppModel& model = context.model;
    // The application's own sheets show even without a git model; the git ones need it.
    auto git = gitModelOf(model);
    if (git && context.window)
        new GitNotice(git, context.window);
    if (git) {
        auto credentials = git->credentials();
        // The credential sheet waits while the add-space sheet is open (that sheet asks its
        // clone's questions itself): one signal for both properties.
        struct Watch : QObject {
            // Members are destroyed in reverse order, so both connections are cut before the
            // signal they fire goes away. Moving changed below them would break that.
            boost::signals2::signal<void()> changed;
            boost::signals2::scoped_connection prompt, addSpace;
        };
        auto* watch = new Watch;
        // The presenter owns the watch, which keeps the signal whose address is handed over below
        // alive as long as the presenter.
        watch->setParent(&presenter);
        watch->prompt = credentials->prompt.changed.connect([watch] { watch->changed(); });
        watch->addSpace = model.showsAddSpace.changed.connect([watch] { watch->changed(); });
        std::weak_ptr<Credentials> weakCredentials = credentials;
        // The id of the prompt the last sheet was made for, shared by the handler that builds the
        // sheet and the one that runs when it closes.
        auto shownPrompt = std::make_shared<std::optional<KelvorPlatform::UUID>>();
        presenter.add(Presenter::Question {
            "credentials", &watch->changed,
            [weakCredentials, &model]() -> std::optional<std::string> {
                auto c = weakCredentials.lock();
                // No question while the add-space sheet is open or no prompt is set. Otherwise the
                // prompt's id stands for the question, so a second prompt of the same kind counts
                // as a new one.
                if (!c || model.showsAddSpace.get() || !c->prompt.get())
                    return std::nullopt;
                return c->prompt.get()->id.string();
            },
            [weakCredentials, shownPrompt](QWidget* window) -> QDialog* {
                auto c = weakCredentials.lock();
                if (!c || !c->prompt.get())
                    return nullptr;
                *shownPrompt = c->prompt.get()->id;
                return makeCredentialSheet(c, *c->prompt.get(), window);
            },
            // A sheet that closed without an answer would leave git waiting for one that never
            // comes: its question is cancelled.
            [weakCredentials, shownPrompt] {
                auto c = weakCredentials.lock();
                // Cancels only the prompt this sheet was made for. If prompt A was answered and
                // git has already asked B, the closing sheet of A compares B's id with A's, finds
                // them different and leaves B open.
                if (c && c->prompt.get() && *shownPrompt && c->prompt.get()->id == **shownPrompt)
                    c->cancel();
            }});
        // These handlers hold the git model strongly, unlike the sheets they build, so it lives at
        // least as long as they stay registered.
        presenter.add<GitProblem>("problem", git->problem,
                                  [git](const GitProblem& problem, QWidget* window) { return makeProblemSheet(git, problem, window); });
        presenter.add<bool>("identityRequest", git->identityRequest,
                            [git](const bool&, QWidget* window) { return makeIdentitySheet(git, window); });
    }
    presenter.add<ChooseFilesRequest>("chooseFiles", model.chooseFiles, [&model](const ChooseFilesRequest& request, QWidget* window) {
        return makeChooseFilesSheet(model, request, window);
    });
    presenter.add<std::string>("moveTokenTarget", model.moveTokenTarget, [&model](const std::string& itemID, QWidget* window) {
        return makeMoveTokenSheet(model, itemID, window);
    });
    presenter.add("showsAddSpace", model.showsAddSpace, [&model](QWidget* window) -> QDialog* { return new AddSpaceSheet(model, window); });
    if (git) {
        presenter.add<GitModel::SwitchRequest>("switchRequest", git->switchRequest,
                                               [git](const GitModel::SwitchRequest& request, QWidget* window) {
                                                   return makeSwitchBranchSheet(git, request, window);
                                               });
        presenter.add("showsNewBranch", git->showsNewBranch, [git](QWidget* window) { return makeNewBranchSheet(git, window); });
        presenter.add<GitModel::BranchDeletion>("deleteRequest", git->deleteRequest,
                                                [git](const GitModel::BranchDeletion& request, QWidget* window) {
                                                    return makeDeleteBranchAlert(git, request, window);
                                                });
    }
}

} // namespace KelvorTrevix::ui
