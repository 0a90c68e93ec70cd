// The request area's shared editors: their icons and review scenes (every editor in one
// window, in the light and the dark palette, and the hover cards of each kind of variable).
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/request/VariableCard.h>
#include <KelvorTrevix/ui/Areas.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/screens/Screens.h>
#include <KelvorTrevix/ui/shared/AuthEditor.h>
#include <KelvorTrevix/ui/shared/CodeTextView.h>
#include <KelvorTrevix/ui/shared/FieldBox.h>
#include <KelvorTrevix/ui/shared/KeyValueEditor.h>
#include <KelvorTrevix/ui/shared/OnThisMacMark.h>
#include <KelvorTrevix/ui/shared/PlainLabel.h>
#include <KelvorTrevix/ui/shared/SurfaceWidget.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <KelvorTrevix/ui/shared/VariableCard.h>
#include <KelvorTrevix/ui/shared/VariableTextField.h>
#include <platform/Translate.h>

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

#include <string_view>

namespace KelvorTrevix::ui {

namespace {

// The models' own words, translated as the models translate them (the libraries' catalogue
// holds them), so the scenes read in the chosen language.
constexpr std::string_view writeMessageText = "Write a message";
// tr receives nothing but this text, so the wording has to stay the same as the catalogue's entry.
constexpr std::string_view authorizationText = "Authorization";

} // namespace

using TrevixKit::KeyValue;

namespace {

// The variables the scenes show: an environment "Staging" (active) with a host and a secret
// token, and a collection with its own variables.
const char* const stagingID = "scene-staging";

// Both scenes run this before building a widget, because the fields and cards take their variables
// from the stage's model. The id "scene-store" is repeated as a literal in urlField and
// variableCards, so a change here has to be made there too. Neither set defines traceId, which
// leaves it as the scenes' unresolved name.
void seedVariables(Stage& stage)
{
    stage.seedEnvironment(TrevixKit::VariableEnvironment(
        "Staging",
        {KeyValue("host", "https://staging.example.com"), KeyValue("token", "s3cr3t-value", std::nullopt, true, "secret"),
         KeyValue("empty", "")},
        stagingID, "environment"));
    TrevixKit::Collection collection("Store", {}, "scene-store");
    collection.variables = {KeyValue("userId", "42"),
                            KeyValue("longNote",
                                     "A long value that runs on and on: it describes the staging tenant, its owner, the "
                                     "rate limits agreed with the team and the date the certificates expire, and then it keeps "
                                     "going well past what a card can hold, so its middle is cut and its end still shows here.")};
    stage.seed(collection);
    // Activation goes by id, so this has to be the id the environment was seeded with, not its
    // display name "Staging".
    stage.model().setActiveEnvironmentID(std::string(stagingID));
}

QLabel* heading(const QString& text)
{
    auto* label = plainLabel(text);
    label->setFont(headlineFont());
    return label;
}

VariableTextField* urlField(Stage& stage, const std::string& text)
{
    auto* field = new VariableTextField;
    field->setIdentifier(QStringLiteral("request.url"));
    field->setPlaceholderText(QCoreApplication::translate("VariableTextField", "Enter a URL or paste a cURL command"));
    // The scope is passed as a function, here one with a fixed answer. Naming the collection
    // brings userId into reach beside the environment's host and token.
    field->followVariables(stage.model(), [] { return std::optional<std::string>("scene-store"); });
    field->setText(text);
    return field;
}

// The layout makes the field a child of holder, so the caller places only the returned box and
// must not add the field to another layout.
QWidget* boxed(QWidget* field)
{
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(field);
    return new FieldBox(holder);
}

// Builds two columns over state held in shared pointers, so the editors stay editable after this
// function has returned.
QWidget* sharedEditors(Stage& stage)
{
    seedVariables(stage);
    auto* window = new SurfaceWidget;
    window->setObjectName(QStringLiteral("request.sharedEditors"));
    stage.context().window = window;
    auto* columns = new QHBoxLayout(window);
    columns->setContentsMargins(20, 16, 20, 16);
    columns->setSpacing(24);

    auto* left = new QVBoxLayout;
    left->setSpacing(10);
    left->addWidget(heading(QStringLiteral("Variable field")));
    left->addWidget(boxed(urlField(stage, "{{host}}/users/{{userId}}?token={{token}}&trace={{traceId}}")));

    left->addWidget(heading(QStringLiteral("Key/value editor")));
    // Both callbacks capture the pointer, not the list: an edit stored by the second is what the
    // first reads next, and the rows live as long as either callback does. The four rows differ in
    // kind: one with a note, one secret, one switched off and one whose value is a {{$guid}}
    // reference.
    auto rows = std::make_shared<std::vector<KeyValue>>(std::vector<KeyValue> {
        KeyValue("Accept", "application/json", std::string("What the client reads")),
        KeyValue("Authorization", "Bearer {{token}}", std::nullopt, true, std::string("secret")),
        KeyValue("X-Trace", "off", std::string("Switched off for now"), false),
        KeyValue("X-Request-ID", "{{$guid}}"),
    });
    auto* headers = new KeyValueEditor({QCoreApplication::translate("BodyEditor", "Key"), QCoreApplication::translate("BodyEditor", "Value"), false, true, true, false},
                                       [rows] { return *rows; }, [rows](std::vector<KeyValue> changed) { *rows = std::move(changed); });
    left->addWidget(headers);

    left->addWidget(heading(QString::fromStdString(KelvorPlatform::tr(authorizationText))));
    // The optional is filled from the start, since the two setValue calls reach through it. They
    // take the value first and the field's name second. The editor may later store an empty
    // optional through its setter.
    auto auth = std::make_shared<std::optional<TrevixKit::Auth>>(TrevixKit::Auth("basic"));
    (*auth)->setValue("ada", "username");
    (*auth)->setValue("hunter2", "password");
    auto* authEditor = new AuthEditor([auth] { return *auth; }, [auth](std::optional<TrevixKit::Auth> changed) { *auth = std::move(changed); },
                                      true);
    left->addWidget(authEditor);

    auto* markRow = new QHBoxLayout;
    markRow->setSpacing(8);
    auto* markLabel = new QLabel(QCoreApplication::translate("ConnectionEditor", "Ping every"));
    markLabel->setTextFormat(Qt::PlainText);
    markRow->addWidget(markLabel);
    markRow->addWidget(new OnThisMacMark);
    markRow->addStretch(1);
    left->addLayout(markRow);
    left->addStretch(1);
    // The stretches 3 and 2 divide the width left after margins and spacing. At 1180 that is 1180
    // - 40 - 24 = 1116, so about 670 for the left and 446 for the right, unless a column's minimum
    // width needs more.
    columns->addLayout(left, 3);

    auto* right = new QVBoxLayout;
    right->setSpacing(10);
    // Captures the column by reference, so it may be called only while this function runs. Each
    // card gets stretch 1, so the three samples share the spare height equally, while the
    // placeholder card below has none. The view is returned for callers that go on to change it,
    // as the JSON sample does.
    const auto code = [&](CodeLanguage language, const char* text, int height) {
        auto* view = new CodeTextView;
        view->setLanguage(language);
        view->setText(text);
        view->setMinimumHeight(height);
        right->addWidget(new CardBackground(view), 1);
        return view;
    };
    right->addWidget(heading(QStringLiteral("JSON, with find")));
    auto* json = code(CodeLanguage::json,
                      "{\n  \"id\": 42,\n  \"name\": \"Ada {{suffix}}\",\n  \"score\": -1.5e3,\n  \"active\": true,\n"
                      "  \"team\": null,\n  \"tags\": [\"admin\", \"beta\"]\n}",
                      200);
    json->showFind();
    // The word occurs once in the sample, as the key on its third line.
    json->findBar()->field()->setText(QStringLiteral("name"));
    right->addWidget(heading(QStringLiteral("JavaScript")));
    // Includes near misses for the colouring: the 2 in x2 belongs to a name, and the last 'if' is
    // a string, not a keyword.
    code(CodeLanguage::javascript,
         "// check the answer\nconst body = pm.response.json();\nif (body.score > 10 && x2) {\n"
         "  pm.environment.set(\"token\", `{{token}}`);  /* kept */\n}\nreturn 'if';",
         120);
    right->addWidget(heading(QStringLiteral("HTML")));
    code(CodeLanguage::html,
         "<!-- report -->\n<a href=\"https://example.com\" class=\"link\">Open</a>\n<img src=\"{{host}}/logo.png\"/>", 80);
    // Built without the code helper because it must stay without text for the placeholder to show.
    auto* empty = new CodeTextView;
    empty->setPlaceholder(QString::fromStdString(KelvorPlatform::tr(writeMessageText)));
    empty->setMinimumHeight(50);
    right->addWidget(heading(QStringLiteral("Placeholder")));
    right->addWidget(new CardBackground(empty));
    columns->addLayout(right, 2);
    return window;
}

// Shows one card floating over the window, outside the layout, and five more laid out in a grid
// beneath it.
QWidget* variableCards(Stage& stage)
{
    seedVariables(stage);
    auto* window = new SurfaceWidget;
    window->setObjectName(QStringLiteral("request.variableCards"));
    stage.context().window = window;
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);
    auto* field = urlField(stage, "{{host}}/users/{{userId}}?token={{token}}");
    layout->addWidget(boxed(field));
    // Room for the card as it opens under the reference the pointer rests on.
    layout->addSpacing(96);
    layout->addWidget(heading(QStringLiteral("Every kind of card")));

    // Taken after seeding and for the same collection id as the field, so the cards and the field
    // describe the same variables.
    const auto variables = stage.model().variableContext(std::string("scene-store"));
    const std::optional<std::string> environment("Staging");
    // Unqualified, VariableCard is the widget of this namespace; the qualified one is the model
    // whose make supplies its content. The card is the timer's context object, so the pending call
    // is dropped if the card is destroyed first.
    auto* open = new VariableCard(KelvorTrevix::VariableCard::make("token", variables, environment), window);
    // Placed once the layout has put the field in its place, under {{token}}.
    QTimer::singleShot(0, open, [open, field, window] {
        // The braces are part of the search, so the plain "token" in "?token=" is passed over. In
        // this text the reference starts at 8 + 7 + 10 + 7 = 32. Without it indexOf would give -1,
        // which is no valid position, so the field's text has to keep {{token}}.
        QTextCursor at(field->document());
        at.setPosition(static_cast<int>(field->toPlainText().indexOf(QStringLiteral("{{token}}"))));
        // cursorRect is in viewport coordinates, hence the mapping from the viewport. mapTo needs
        // window to be an ancestor, which holds once the boxed field is in the layout. A field 30
        // high puts the card at y 38, measured from the viewport's top.
        open->move(field->viewport()->mapTo(window, QPoint(field->cursorRect(at).x(), field->height() + 8)));
        // The grid's cards join the window after this one and would be stacked above it.
        open->raise();
    });

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(16);
    // The token is left to the open card above. These names cover an environment value, a $ name,
    // an undefined name, a blank value and a collection value too long for its card.
    const std::vector<std::string> names {"host", "$guid", "traceId", "empty", "longNote"};
    int index = 0;
    for (const auto& name : names) {
        auto* card = new VariableCard(KelvorTrevix::VariableCard::make(name, variables, environment));
        // Fills two columns row by row: index 3 lands in row 1, column 1, and index 4 alone in row
        // 2, column 0. The alignment keeps a card at its own size instead of stretching it over
        // the cell.
        grid->addWidget(card, index / 2, index % 2, Qt::AlignLeft | Qt::AlignTop);
        ++index;
    }
    layout->addLayout(grid);
    layout->addStretch(1);
    return window;
}

} // namespace

// Hands over the builders as plain functions, so no widget is made here.
KT_UI_AREA(request)
{
    // Pairs the names used in the interface with names from the desktop's icon theme.
    Icons::add("request", {
                              {"trash", "user-trash-symbolic"},
                              {"chevron.up", "go-up-symbolic"},
                              {"chevron.down", "go-down-symbolic"},
                          });
    // The light and dark entries share one builder and one size, so a change to the builder shows
    // in both.
    registerScene("request", {"shared-editors", sharedEditors, Appearance::light, QSize(1180, 820)});
    registerScene("request", {"shared-editors-dark", sharedEditors, Appearance::dark, QSize(1180, 820)});
    registerScene("request", {"variable-card", variableCards, Appearance::light, QSize(860, 600)});
    registerScene("request", {"variable-card-dark", variableCards, Appearance::dark, QSize(860, 600)});
}

} // namespace KelvorTrevix::ui
