// The shared kit's icons and its review scene: every small view of the kit in one window,
// drawn in the light and the dark palette.
#include <KelvorTrevix/model/shared/SharedViewTexts.h>
#include <KelvorTrevix/ui/Areas.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/Slots.h>
#include <KelvorTrevix/ui/foundation/screens/Screens.h>
#include <KelvorTrevix/ui/shared/ConnectionBadge.h>
#include <KelvorTrevix/ui/shared/CountBadge.h>
#include <KelvorTrevix/ui/shared/EmptyNote.h>
#include <KelvorTrevix/ui/shared/FieldBox.h>
#include <KelvorTrevix/ui/shared/ItemBadge.h>
#include <KelvorTrevix/ui/shared/LiveDot.h>
#include <KelvorTrevix/ui/shared/MethodBadge.h>
#include <KelvorTrevix/ui/shared/SectionTabBar.h>
#include <KelvorTrevix/ui/shared/SurfaceWidget.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <TrevixKit/model/Item.h>
#include <platform/Translate.h>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <string_view>

namespace KelvorTrevix::ui {

namespace {

// The models' own words, translated as the models translate them (the libraries' catalogue
// holds them), so the scenes read in the chosen language.
constexpr std::string_view connectedText = "Connected";
constexpr std::string_view tryingToConnectAgainText = "Trying to connect again";
constexpr std::string_view noResponseYetText = "No response yet";
// tr() is given this exact text, curly apostrophe included, so a change of spelling here also
// changes what is looked up.
constexpr std::string_view couldntSendText = "Couldn’t send the request";
constexpr std::string_view paramsText = "Params";
constexpr std::string_view headersText = "Headers";
constexpr std::string_view bodyText = "Body";
constexpr std::string_view authorizationText = "Authorization";

} // namespace

namespace {

// Puts the widgets side by side at their own widths; the stretch at the end takes the spare room,
// so they stay at the left. The holder has no parent yet: the layout it is added to gives it one.
QWidget* row(std::initializer_list<QWidget*> widgets, int spacing = 10)
{
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* widget : widgets)
        layout->addWidget(widget, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return holder;
}

// Stacks one line per method, so badges for short and long method names can be compared in a
// column and the names beside them should line up.
QWidget* methodColumn(std::initializer_list<const char*> methods)
{
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    for (const char* method : methods) {
        // As a list row shows it: a badge of a fixed width, then the name.
        auto* line = row({new MethodBadge(method, 38), new QLabel(QStringLiteral("Orders"))}, 6);
        layout->addWidget(line);
    }
    return holder;
}

// Builds the whole scene and returns its window without a parent, leaving it to the caller. The
// left column is a form with one labelled row per kind of view, the right one holds two empty
// notes. The sample values are picked to show edge cases side by side: unknown sections, mixed
// letter case, large counts and long text.
QWidget* kit(Stage& stage)
{
    auto* window = new SurfaceWidget;
    window->setObjectName(QStringLiteral("shared.kit"));
    stage.context().window = window;
    auto* columns = new QHBoxLayout(window);
    columns->setContentsMargins(20, 16, 20, 16);
    columns->setSpacing(24);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(14);
    form->setVerticalSpacing(12);

    // Covers the label's forms: a title with a badge, with a mark, and with neither.
    const std::map<std::string, SectionTabBar::Label> sections {
        {"params", {QString::fromStdString(KelvorPlatform::tr(paramsText)), QStringLiteral("2"), false}},
        {"headers", {QString::fromStdString(KelvorPlatform::tr(headersText)), QStringLiteral("5"), false}},
        {"body", {QString::fromStdString(KelvorPlatform::tr(bodyText)), std::nullopt, true}},
        {"auth", {QString::fromStdString(KelvorPlatform::tr(authorizationText)), std::nullopt, false}},
    };
    // Captures the map by value because the bars keep the function after kit() has returned. at()
    // throws for an unknown key, so each item given to a bar needs an entry here.
    const auto label = [sections](const std::string& section) { return sections.at(section); };
    auto* bar = new SectionTabBar("request.section", {"params", "headers", "body", "auth"}, label);
    bar->setSelection("headers");
    form->addRow(QStringLiteral("Sections"), bar);
    auto* none = new SectionTabBar("response.section", {"params", "headers", "body"}, label);
    // The label function is asked only for the bar's items, so "cookies" never reaches
    // sections.at().
    none->setSelection("cookies");   // no such item: nothing is selected
    form->addRow(QStringLiteral("None selected"), none);

    // Upper and lower case are mixed on purpose, to show how the badge treats both, and PROPFIND
    // stands for a long, less common method.
    form->addRow(QStringLiteral("Methods"), row({new MethodBadge("GET"), new MethodBadge("post"), new MethodBadge("PUT"),
                                                 new MethodBadge("PATCH"), new MethodBadge("delete"), new MethodBadge("HEAD"),
                                                 new MethodBadge("options"), new MethodBadge("PROPFIND")}));
    form->addRow(QStringLiteral("In a list"), methodColumn({"GET", "POST", "DELETE", "OPTIONS", "PROPFIND"}));

    form->addRow(QStringLiteral("Connections"),
                 row({new ConnectionBadge(TrevixKit::ConnectionKind::websocket), new ConnectionBadge(TrevixKit::ConnectionKind::socketio),
                      new ConnectionBadge(TrevixKit::ConnectionKind::mqtt), new ConnectionBadge(TrevixKit::ConnectionKind::grpc)}));
    // Has a name but is given neither a request nor a connection, unlike the two items after it.
    TrevixKit::Item bare;
    bare.name = "Draft";
    const TrevixKit::Item feed("Feed", TrevixKit::Connection(TrevixKit::ConnectionKind::mqtt, "mqtt://127.0.0.1"));
    const TrevixKit::Item remove("Remove", TrevixKit::Request("delete", "https://example.test"));
    form->addRow(QStringLiteral("Items"), row({new ItemBadge(bare, 38), new ItemBadge(feed, 38), new ItemBadge(remove, 38)}));

    // 99 and 100 stand on either side of the step from two digits to three; 0 and 12345 are the
    // extremes.
    form->addRow(QStringLiteral("Counts"),
                 row({new CountBadge(0), new CountBadge(7), new CountBadge(99), new CountBadge(100), new CountBadge(12345)}, 8));
    // The dots' own words, as the sidebar gives them, in the chosen language.
    const QString connected = QString::fromStdString(KelvorPlatform::tr(connectedText));
    auto* open = new LiveDot(KelvorDesign::Shade::green);
    open->setToolTip(connected);
    auto* retrying = new LiveDot(KelvorDesign::Shade::orange);
    form->addRow(QStringLiteral("Live"), row({open, new QLabel(connected), retrying,
                                              new QLabel(QString::fromStdString(KelvorPlatform::tr(tryingToConnectAgainText)))}, 6));

    QStringList sizes;
    // Runs from a negative size over both sides of the 1024 step to 1536 * 1024 = 1572864 and 3 <<
    // 30 = 3221225472. The last does not fit a 32-bit int, hence the cast before the shift.
    for (std::int64_t bytes : {std::int64_t(-1), std::int64_t(512), std::int64_t(1023), std::int64_t(1024),
                               std::int64_t(1536 * 1024), std::int64_t(3) << 30})
        sizes << QString::fromStdString(formattedByteCount(bytes));
    auto* sizeText = new QLabel(sizes.join(QStringLiteral("  ·  ")));
    // Keeps the label from guessing whether the joined text is markup.
    sizeText->setTextFormat(Qt::PlainText);
    form->addRow(QStringLiteral("Sizes"), sizeText);

    auto* url = new QLineEdit(QStringLiteral("https://api.example.test/orders?limit={{limit}}"));
    url->setTextMargins(8, 5, 8, 5);
    form->addRow(QStringLiteral("Field"), new FieldBox(url));

    auto* code = new QPlainTextEdit(QStringLiteral("{\n  \"id\": 7,\n  \"status\": \"shipped\"\n}"));
    code->setFont(systemFont(12, QFont::Normal, true));
    code->document()->setDocumentMargin(8);
    auto* card = new CardBackground(code);
    // A fixed height keeps the text editor, which would otherwise take whatever room it gets, from
    // stretching the form.
    card->setFixedHeight(96);
    form->addRow(QStringLiteral("Card"), card);

    // The rows keep their natural heights at the top of the column.
    auto* left = new QVBoxLayout;
    left->addLayout(form);
    left->addStretch(1);
    // Only here does the form come under the window, and the widgets in its rows get the window as
    // their parent. The stretches 3 and 2 share the width: of 980, margins and spacing leave 916,
    // so about 550 and 366 where the contents allow it.
    columns->addLayout(left, 3);

    auto* right = new QVBoxLayout;
    right->setSpacing(12);
    // Titles in the window's own words, in the chosen language; the message is from outside
    // (markup and all), shown as written.
    auto* noResponse = new EmptyNote("paperplane", QString::fromStdString(KelvorPlatform::tr(noResponseYetText)));
    auto* failed = new EmptyNote("magnifyingglass", QString::fromStdString(KelvorPlatform::tr(couldntSendText)),
                                 QStringLiteral("<a href=\"https://example.test\">see the docs</a>: a long message from the server wraps "
                                                "inside its width and stays centred under the title."));
    // Equal stretch gives both notes the same share of the height, so the short one and the long
    // one can be compared.
    for (QWidget* note : {static_cast<QWidget*>(noResponse), static_cast<QWidget*>(failed)})
        right->addWidget(new CardBackground(note), 1);
    columns->addLayout(right, 2);
    return window;
}

} // namespace

// Hooks the shared kit into the program: the widget that Slots shows as its missing note, two
// icons and the review scene.
KT_UI_AREA(shared)
{
    Slots::setMissingNote([](const QString& title, const QString& what, QWidget* parent) -> QWidget* {
        // The lambda captures nothing, so it can be kept and called long after this setup is done.
        // The note gets the parent passed in with the call.
        return new EmptyNote("puzzlepiece", title, what, parent);
    });
    Icons::add("shared", {
                             {"magnifyingglass", "edit-find-symbolic"},
                             {"chevron.down", "go-down-symbolic"},
                         });
    // Both scenes use the same builder and size and differ only in name and appearance, so a
    // difference between the two pictures comes from the palette.
    registerScene("shared", {"shared-kit-light", kit, Appearance::light, QSize(980, 720)});
    registerScene("shared", {"shared-kit-dark", kit, Appearance::dark, QSize(980, 720)});
}

} // namespace KelvorTrevix::ui
