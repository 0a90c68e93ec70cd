// The window's presenter over the application model's questions.
#include "../support/GuiTesting.h"

#include <KelvorTrevix/ui/foundation/Presenter.h>
#include <design/AlertLayout.h>

#include <QCoreApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace std::chrono_literals;
using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;

namespace {

// A window with its presenter over a stage's model; the disk question is registered before
// the quit question, then the cookies sheet (a flag).
class FoundationPresenter : public Testing::GuiTest {
protected:
    // Registers three dialogs, each with a name, the model property that calls for it and a
    // function that builds it. The order of the calls is the order in which waiting questions are
    // shown. The buttons only record an answer, so the tests can tell a real answer from a dialog
    // that was merely closed.
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(640, 480);
        window->show();
        // The window is passed as the parent and the fixture keeps a plain pointer; TearDown
        // deletes only the window.
        presenter = new Presenter(window.get());
        AppModel& model = stage.model();
        // The message contains markup on purpose: a later test checks that it is shown as typed.
        presenter->add<DiskQuestion>("diskQuestion", model.diskQuestion, [this](const DiskQuestion&, QWidget* parent) {
            return makeAlert(parent, "diskQuestion", "Changed on disk", "<b>tags</b> stay text",
                             {{"keep", "Keep Mine", AlertButton::Role::cancel, [this] { answer("disk: keep"); }},
                              {"use", "Use Disk Version", AlertButton::Role::accept, [this] { answer("disk: use"); }, true}});
        });
        presenter->add<QuitQuestion>("quitQuestion", model.quitQuestion, [this](const QuitQuestion&, QWidget* parent) {
            return makeAlert(parent, "quitQuestion", "Quit", "Unsaved tabs",
                             {{"cancel", "Cancel", AlertButton::Role::cancel, [this] { answer("quit: cancel"); }},
                              {"discard", "Discard", AlertButton::Role::destructive, [this] { answer("quit: discard"); }}});
        });
        // A flag carries no question, so this builder receives only the parent. The sheet is found
        // again by its object name.
        presenter->add("showsCookies", model.showsCookies, [](QWidget* parent) {
            auto* sheet = new QDialog(parent);
            sheet->setObjectName(QStringLiteral("sheet.cookies"));
            return sheet;
        });
        stage.settle();
    }

    void TearDown() override
    {
        // The window goes first, while the model it watches still exists. Settling afterwards runs
        // whatever was still queued before the stage is taken down.
        window.reset();
        stage.settle();
    }

    void answer(std::string text) { answers.push_back(std::move(text)); }

    // Each call draws a new random id, so two calls give two different questions. To store the
    // same question again, a test has to keep the value. The null tab does no harm here, because
    // the builder above does not read the question.
    DiskQuestion diskQuestion()
    {
        return DiskQuestion {KelvorPlatform::UUID::random(),
                             DiskQuestion::TabChange {nullptr, TrevixKit::Item("Users", TrevixKit::Request("GET", "https://example.test/"))}};
    }

    // Takes the full object name, such as "alert.diskQuestion.use", and looks only in the dialog
    // shown now. It returns void because the ASSERT macros require it; a failure leaves this
    // helper but not the calling test.
    void click(const std::string& buttonName)
    {
        QDialog* shown = presenter->current();
        ASSERT_TRUE(shown);
        auto* button = shown->findChild<QPushButton*>(QString::fromStdString(buttonName));
        ASSERT_TRUE(button) << buttonName;
        button->click();
        // Lets the dialog finish and the next waiting question appear, so callers can check the
        // new state at once.
        stage.settle();
    }

    // Goes through all top-level windows and not through the presenter, so it also finds a dialog
    // that the presenter has lost track of. Hidden dialogs waiting for deletion are left out.
    int visibleAlerts(const QString& name) const
    {
        int count = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            count += top->isVisible() && top->objectName() == name ? 1 : 0;
        return count;
    }

    // Declared before the window, hence destroyed after it, which keeps the model alive longer
    // than its views even apart from TearDown.
    Stage stage;
    std::unique_ptr<QWidget> window;
    Presenter* presenter = nullptr;
    std::vector<std::string> answers;
};

} // namespace

TEST_F(FoundationPresenter, QuestionsSetInOneTurnShowOneAtATimeInRegistrationOrder)
{
    AppModel& model = stage.model();
    // The quit question is stored first, yet the disk question must win, because registration
    // decides and not the time of storing.
    model.quitQuestion.set(QuitQuestion {KelvorPlatform::UUID::random(), {"Users"}});
    model.diskQuestion.set(diskQuestion());
    // Both stores happen before this turn; settling between them would show the quit question
    // first.
    stage.settle();
    ASSERT_EQ(presenter->currentName(), "diskQuestion");
    EXPECT_EQ(presenter->current()->windowModality(), Qt::WindowModal);
    EXPECT_EQ(presenter->current()->parentWidget(), window.get());
    EXPECT_EQ(visibleAlerts("alert.quitQuestion"), 0);
    click("alert.diskQuestion.use");
    EXPECT_FALSE(model.diskQuestion.get());   // finishing clears the property
    // The click settles the event loop, so the waiting question has already taken the place of the
    // finished one.
    ASSERT_EQ(presenter->currentName(), "quitQuestion");
    click("alert.quitQuestion.discard");
    EXPECT_EQ(presenter->current(), nullptr);
    EXPECT_EQ(answers, (std::vector<std::string> {"disk: use", "quit: discard"}));
}

TEST_F(FoundationPresenter, ReStoringTheSameQuestionKeepsOneDialogAndANewIdReplacesIt)
{
    AppModel& model = stage.model();
    // Kept in a variable so that its id stays the same for the repeated stores below.
    const DiskQuestion question = diskQuestion();
    model.diskQuestion.set(question);
    stage.settle();
    // A guarded pointer turns null when the dialog is deleted, so it may be checked after the
    // replacement.
    QPointer<QDialog> first = presenter->current();
    ASSERT_TRUE(first);
    model.diskQuestion.set(question);   // Notify::always: told again, same id
    model.diskQuestion.set(question);
    stage.settle();
    EXPECT_EQ(presenter->current(), first.data());
    EXPECT_EQ(visibleAlerts("alert.diskQuestion"), 1);

    model.diskQuestion.set(diskQuestion());
    stage.settle();
    EXPECT_NE(presenter->current(), first.data());
    // Either outcome is fine: the old dialog may be deleted already, or hidden and waiting for it.
    EXPECT_TRUE(!first || !first->isVisible());
    EXPECT_EQ(visibleAlerts("alert.diskQuestion"), 1);
    EXPECT_TRUE(answers.empty());   // a replaced dialog does not answer
}

TEST_F(FoundationPresenter, ClearedQuestionsAreDroppedWhileQueuedAndClosedWhileShown)
{
    AppModel& model = stage.model();
    model.diskQuestion.set(diskQuestion());
    model.quitQuestion.set(QuitQuestion {KelvorPlatform::UUID::random(), {"Users"}});
    stage.settle();
    // Clears the question before it was ever shown, so it must not appear when the disk question
    // ends.
    model.quitQuestion.set(std::nullopt);   // queued behind the disk question
    stage.settle();
    click("alert.diskQuestion.keep");
    EXPECT_EQ(presenter->current(), nullptr);

    model.showsCookies.set(true);
    stage.settle();
    QPointer<QDialog> sheet = presenter->current();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->objectName(), "sheet.cookies");
    // Lowering the flag from the model's side has to close the sheet, without any button or key.
    model.showsCookies.set(false);
    stage.settle();
    EXPECT_EQ(presenter->current(), nullptr);
    EXPECT_TRUE(!sheet || !sheet->isVisible());
    // Only the click gave an answer; neither the dropped question nor the closed sheet added one.
    EXPECT_EQ(answers, std::vector<std::string> {"disk: keep"});
}

TEST_F(FoundationPresenter, EscapeOnAnAlertCallsItsCancelAnswer)
{
    AppModel& model = stage.model();
    model.diskQuestion.set(diskQuestion());
    stage.settle();
    QDialog* shown = presenter->current();
    ASSERT_TRUE(shown);
    // Goes to the dialog itself and not to a button. The answer must be the one of the button with
    // the cancel role, here "keep".
    QTest::keyClick(shown, Qt::Key_Escape);
    stage.settle();
    EXPECT_EQ(answers, std::vector<std::string> {"disk: keep"});
    EXPECT_FALSE(model.diskQuestion.get());
    EXPECT_EQ(presenter->current(), nullptr);
}

TEST_F(FoundationPresenter, ASheetFinishedWithoutAnAnswerClearsItsFlag)
{
    AppModel& model = stage.model();
    model.showsCookies.set(true);
    stage.settle();
    ASSERT_TRUE(presenter->current());
    // The sheet has no answers of its own, so the presenter must write the flag back. Left at
    // true, the flag would still claim an open sheet.
    presenter->current()->reject();
    stage.settle();
    EXPECT_FALSE(model.showsCookies.get());
    EXPECT_EQ(presenter->current(), nullptr);
}

TEST_F(FoundationPresenter, AlertTextsArePlainAndButtonsAreNamed)
{
    AppModel& model = stage.model();
    model.diskQuestion.set(diskQuestion());
    stage.settle();
    QDialog* shown = presenter->current();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->objectName(), "alert.diskQuestion");
    EXPECT_TRUE(shown->findChild<QPushButton*>("alert.diskQuestion.keep"));
    EXPECT_TRUE(shown->findChild<QPushButton*>("alert.diskQuestion.use"));
    // Starts as false, so a missing label fails the test just as a wrong format does.
    bool plainMessage = false;
    for (auto* label : shown->findChildren<QLabel*>()) {
        // By default a QLabel guesses the format and would take this text for rich text, so plain
        // text has to be set explicitly.
        if (label->text() == "<b>tags</b> stay text")
            plainMessage = label->textFormat() == Qt::PlainText;
    }
    EXPECT_TRUE(plainMessage);
}

TEST_F(FoundationPresenter, AnAlertsQuestionIsItsHeadingAndNotItsWindowTitle)
{
    // A title bar cuts a sentence; the alert's body has room for the question and the message.
    const QString question = QStringLiteral("“Post JSON” has changes that are not saved.");
    // The test owns this alert although the window is its parent. It is deleted at the end of the
    // test, before the window, and leaves the parent's list as it goes. The answer is empty
    // because no button is pressed.
    std::unique_ptr<QDialog> alert(makeAlert(window.get(), "longQuestion", question, QStringLiteral("Save them before closing?"),
                                             {{"cancel", QStringLiteral("Cancel"), AlertButton::Role::cancel, {}, false}}));
    auto* box = qobject_cast<QMessageBox*>(alert.get());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), question);
    EXPECT_EQ(box->informativeText(), "Save them before closing?");
    EXPECT_NE(box->windowTitle(), question);
    // The title bar shows just the application's name, while the question is the box's main text.
    EXPECT_EQ(box->windowTitle(), QGuiApplication::applicationDisplayName());
}

TEST_F(FoundationPresenter, AlertsShareOneLayoutWideEnoughForTheirTexts)
{
    // Every alert: the question in bold, texts and buttons from one left edge (no empty icon
    // column), a short question on one line, and an address in the message kept on one line.
    const QString address = QStringLiteral("https://api.example.com/v2/organisations/kelvor/projects/trevix/requests/42");
    struct Row { const char* name; QString title, message; };
    const Row rows[] = {
        {"disk", QStringLiteral("“Get user” changed on disk"),
         QStringLiteral("Someone changed this request outside KelvorTrevix while you were editing it. Keep your edits, or use the version on disk?")},
        {"short", QStringLiteral("Delete “List orders”?"), QStringLiteral("This can’t be undone.")},
        {"address", QStringLiteral("Something went wrong"), QStringLiteral("Couldn’t reach ") + address},
    };
    // -1 means that no row has been measured yet; from the second row on, each weight is compared
    // with the one before.
    int boldWeight = -1;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<QDialog> alert(makeAlert(window.get(), row.name, row.title, row.message,
                                                 {{"cancel", QStringLiteral("Cancel"), AlertButton::Role::cancel, {}, false},
                                                  {"go", QStringLiteral("Go On"), AlertButton::Role::destructive, {}, false}}));
        alert->show();
        // Positions and sizes are final only once the alert is shown and its layout events have
        // run.
        QCoreApplication::processEvents();
        // These two object names are the ones QMessageBox gives its own labels, not names set by
        // the alert code.
        auto* title = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        auto* message = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        auto* cancel = alert->findChild<QPushButton*>(QString::fromLatin1("alert.") + row.name + ".cancel");
        ASSERT_TRUE(title && message && cancel);
        EXPECT_TRUE(title->font().bold());
        if (boldWeight >= 0)
            EXPECT_EQ(title->font().weight(), boldWeight);
        boldWeight = title->font().weight();
        EXPECT_FALSE(message->font().bold());
        // Both labels and the button are mapped to the alert, because positions in their own
        // parents could not be compared.
        const int textEdge = title->mapTo(alert.get(), QPoint()).x();
        EXPECT_EQ(message->mapTo(alert.get(), QPoint()).x(), textEdge);
        // The button may be off by up to 8 pixels, since styles draw a button's frame with a
        // margin of its own.
        EXPECT_LE(std::abs(cancel->mapTo(alert.get(), QPoint()).x() - textEdge), 8);
        const int line = QFontMetrics(title->font()).lineSpacing();
        // A height below two lines means one line: with a spacing of 16, a label 20 high passes
        // and a wrapped one of 32 fails.
        EXPECT_LT(title->height(), 2 * line) << "the question wraps";
        EXPECT_GE(message->width(), KelvorDesign::AlertLayout::minimumTextWidth) << message->height();
        // The factor is 1 only for the row whose message holds the address. For the other rows the
        // required width becomes 0 and the check is met by any label.
        EXPECT_GE(message->width(), QFontMetrics(message->font()).horizontalAdvance(address) * (row.name == std::string("address") ? 1 : 0));
    }
}

// A plain TEST without a fixture, since the identity is worked out from the value alone and needs
// no window or model.
TEST(FoundationPresenterIdentity, QuestionsAreTheSameWhileTheirIdIs)
{
    struct WithUUID {
        KelvorPlatform::UUID id;
    };
    struct WithText {
        std::string id;
    };
    // Here the id is a method, not a field; both forms must be recognised.
    struct WithMethod {
        std::string key;
        std::string id() const { return key; }
    };
    // Has no id, so the number passed along is all that can tell one store from the next.
    struct Plain {
        int value;
    };
    const auto uuid = KelvorPlatform::UUID::random();
    // The second argument differs and must not matter, because the value brings its own id.
    EXPECT_EQ(Presenter::identityOf(WithUUID {uuid}, 1), Presenter::identityOf(WithUUID {uuid}, 2));
    EXPECT_NE(Presenter::identityOf(WithUUID {uuid}, 1), Presenter::identityOf(WithUUID {KelvorPlatform::UUID::random()}, 1));
    EXPECT_EQ(Presenter::identityOf(WithText {"a"}, 1), Presenter::identityOf(WithText {"a"}, 5));
    EXPECT_EQ(Presenter::identityOf(WithMethod {"main"}, 1), Presenter::identityOf(WithMethod {"main"}, 9));
    EXPECT_NE(Presenter::identityOf(WithMethod {"main"}, 1), Presenter::identityOf(WithMethod {"dev"}, 1));
    // Without an id every store is a new question.
    EXPECT_NE(Presenter::identityOf(Plain {1}, 1), Presenter::identityOf(Plain {1}, 2));
}
