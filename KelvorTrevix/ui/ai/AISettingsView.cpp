/*
 * Builds the settings pane where the user turns AI access on, connects AI apps and revokes
 * standing permissions. The constructor creates the widgets once and keeps pointers to those that
 * change; update() then sets their text, visibility and enabled state from AppModel and the pane
 * model, while updateGrants() throws the permission rows away and builds them anew. Clicks do not
 * touch the widgets: they call the model or the pane model, whose change notices lead back to the
 * two update methods. The kept widgets must therefore exist before the first update(), which is
 * why the constructor ends with it.
 */
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/ui/ai/AISettingsView.h>
#include <KelvorTrevix/ui/foundation/Clipboard.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/foundation/QtString.h>
#include <KelvorTrevix/ui/shared/PlainLabel.h>
#include <KelvorTrevix/ui/shared/SymbolView.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <platform/AppPaths.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace KelvorTrevix::ui {

using Control = AIPaneModel::AppRow::Control;

namespace {

// Wrapping is on by default because the pane has a fixed width and long translations must grow
// downwards. A caller that needs a single line, as the "Added" text does, turns it off again.
QLabel* label(const QString& value, QWidget* parent = nullptr)
{
    auto* result = plainLabel(value, parent);
    result->setWordWrap(true);
    return result;
}

// Text in a named colour, resolved again whenever the application palette changes.
class ShadedText : public QObject {
public:
    // The widget is also the QObject parent, so this helper is deleted with it and m_widget stays
    // valid for as long as the filter runs.
    ShadedText(QWidget* widget, KelvorDesign::Shade shade) : QObject(widget), m_widget(widget), m_shade(shade)
    {
        apply();
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A filter on the application object sees the events of every object in the GUI thread.
        // The test on watched limits the work to one recolouring for each palette change.
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
            apply();
        // Returning true would swallow the event for its real receiver, so even a handled palette
        // change is passed on.
        return false;
    }

private:
    void apply()
    {
        // Starts from the widget's own palette so that only the text colour changes, but resolves
        // the shade against the application palette, which is the one that has just changed.
        QPalette colours = m_widget->palette();
        colours.setColor(QPalette::WindowText, shadeColor(m_shade, QGuiApplication::palette()));
        m_widget->setPalette(colours);
    }
    QWidget* m_widget;
    KelvorDesign::Shade m_shade;
};

void colour(QWidget* widget, KelvorDesign::Shade shade)
{
    // Ownership goes to the widget through the parent link, so nothing has to be kept or deleted
    // here. Call it once per widget: a second call adds a second helper, and both would write the
    // colour at the next palette change.
    new ShadedText(widget, shade);
}

// A group of the form: rows on a rounded, bordered surface.
class Group : public QFrame {
public:
    explicit Group(QWidget* parent = nullptr) : QFrame(parent)
    {
        auto* rows = new QVBoxLayout(this);
        rows->setContentsMargins(12, 10, 12, 10);
        rows->setSpacing(10);
    }
    // The cast relies on the constructor having installed a QVBoxLayout; giving a Group another
    // kind of layout would break it.
    QVBoxLayout* rows() { return static_cast<QVBoxLayout*>(layout()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half-unit inset keeps the 1-wide border whole, because a pen is centred on its path.
        // In a group 100 wide the side lines lie at 0.5 and 99.5 and cover 0 to 1 and 99 to 100;
        // without the inset the outer half of each would be clipped.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.fillPath(path, palette().color(QPalette::Base));
        painter.setPen(QPen(separatorColor(palette()), 1));
        painter.drawPath(path);
    }
};

// A text with a symbol in front.
QWidget* symbolLabel(const char* symbol, QLabel* value, std::optional<KelvorDesign::Shade> shade = std::nullopt)
{
    // The row starts without a parent and belongs to whichever layout the caller adds it to. It
    // takes over the given label, so hiding or disabling the row acts on symbol and text together.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new SymbolView(symbol, 15, shade), 0, Qt::AlignTop);
    layout->addWidget(value, 1);
    // Without a shade the text keeps its normal palette colour; with one, symbol and text share
    // it.
    if (shade)
        colour(value, *shade);
    return row;
}

// The symbol of an app in a small tinted tile.
class AppTile : public QWidget {
public:
    explicit AppTile(const char* symbol)
    {
        // The size, margins and symbol belong together: 26 less 5 on both sides leaves exactly the
        // 16 of the symbol. Change one and the others must follow.
        setFixedSize(26, 26);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(5, 5, 5, 5);
        layout->addWidget(new SymbolView(symbol, 16));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 6, 6);
        // The shade is resolved at each paint, so the tile needs no palette filter like the one
        // for coloured texts.
        QColor fill = shadeColor(KelvorDesign::Shade::secondary, palette());
        fill.setAlphaF(0.15);
        painter.fillPath(path, fill);
    }
};

// The surface behind a snippet, using the text background colour so that it stands out from the
// Group around it. It has no layout of its own; snippetRow() adds one.
class SnippetBox : public QFrame {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(path, textBackgroundColor(palette()));
        painter.setPen(QPen(separatorColor(palette()), 1));
        painter.drawPath(path);
    }
};

// The left margin of 4 matches that of the footer under the access group, so texts outside the
// boxes line up.
QLabel* header(const QString& value)
{
    auto* result = label(value);
    result->setFont(headlineFont());
    result->setContentsMargins(4, 10, 0, 2);
    return result;
}

} // namespace

// The pane model is made in the initialiser list because the snippet rows below already read from
// it.
AISettingsView::AISettingsView(AppModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_pane(std::make_unique<AISettingsPane>(model))
{
    setObjectName(QStringLiteral("settings.ai"));
    setFixedWidth(paneWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(4);

    // 1. Access.
    auto* access = new Group;
    m_access = new QCheckBox(QCoreApplication::translate("AISettingsView", "Let AI apps use your requests"));
    m_access->setObjectName(QStringLiteral("settings.aiAccess"));
    m_access->setFont(systemFont(13, QFont::DemiBold));
    // The comparison keeps a value the model already holds from being written back. When the model
    // says off and the user ticks the box, on is true and differs, so the model is set; its change
    // notice then runs update(), which finds the box already right.
    connect(m_access, &QCheckBox::toggled, this, [this](bool on) {
        if (on != m_model.aiAccess())
            m_model.setAIAccess(on);
    });
    access->rows()->addWidget(m_access);
    auto* subtitle = label(QCoreApplication::translate("AISettingsView", "Claude Code, Claude Desktop, Codex and other MCP apps can list your requests and send them. "
                                "They never see secret values."));
    subtitle->setFont(captionFont());
    subtitle->setForegroundRole(QPalette::PlaceholderText);
    subtitle->setContentsMargins(24, 0, 0, 0);
    // Replaces the group's usual spacing of 10 to keep the subtitle close to its checkbox. The
    // problem row below adds a top margin of 6, which brings its distance back to 4 + 6 = 10.
    access->rows()->setSpacing(4);
    access->rows()->addWidget(subtitle);
    // Created empty; update() fills the text and decides whether the row shows.
    m_aiProblemText = label({});
    m_aiProblemText->setObjectName(QStringLiteral("settings.aiProblem"));
    m_aiProblem = symbolLabel("exclamationmark.triangle.fill", m_aiProblemText, KelvorDesign::Shade::orange);
    m_aiProblem->setContentsMargins(0, 6, 0, 0);
    access->rows()->addWidget(m_aiProblem);
    column->addWidget(access);
    m_footer = label(QCoreApplication::translate("AISettingsView", "While this is off, an AI app only gets a message that says where to turn it on."));
    m_footer->setObjectName(QStringLiteral("settings.aiOffFooter"));
    m_footer->setFont(captionFont());
    m_footer->setForegroundRole(QPalette::PlaceholderText);
    m_footer->setContentsMargins(4, 2, 0, 0);
    column->addWidget(m_footer);

    // 2. What the AI can do.
    auto* capabilities = new QWidget;
    auto* capabilitiesColumn = new QVBoxLayout(capabilities);
    capabilitiesColumn->setContentsMargins(0, 0, 0, 0);
    capabilitiesColumn->setSpacing(4);
    capabilitiesColumn->addWidget(header(QCoreApplication::translate("AISettingsView", "What the AI can do")));
    auto* capabilityRows = new Group;
    // A bare QLabel instead of label(), because this text needs rich text for its bold names.
    m_sentence = new QLabel;
    m_sentence->setObjectName(QStringLiteral("settings.aiSentence"));
    m_sentence->setWordWrap(true);
    m_sentence->setTextFormat(Qt::RichText);   // only the two names are bold; both are escaped
    m_sentence->setTextInteractionFlags(Qt::NoTextInteraction);
    capabilityRows->rows()->addWidget(symbolLabel("eye", m_sentence));
    capabilityRows->rows()->addWidget(
        symbolLabel("hand.raised", label(QCoreApplication::translate("AISettingsView", "GET, HEAD and OPTIONS go at once. POST, PUT, PATCH and DELETE wait for your OK, "
                                              "for 50 seconds."))));
    capabilityRows->rows()->addWidget(
        symbolLabel("lock", label(QCoreApplication::translate("AISettingsView", "Can change parameters, body and variables for one send, never the server. "
                                       "Can’t edit requests or scripts."))));
    capabilitiesColumn->addWidget(capabilityRows);
    // Header and rows share this one parent, so a single setEnabled() greys the whole section.
    m_capabilities = capabilities;
    m_capabilities->setObjectName(QStringLiteral("settings.aiCapabilities"));
    column->addWidget(capabilities);

    // 3. Connect an app.
    m_connectHeader = header(QCoreApplication::translate("AISettingsView", "Connect an app"));
    column->addWidget(m_connectHeader);
    auto* connectGroup = new Group;
    auto* warning = label(QCoreApplication::translate("AISettingsView", "Install KelvorTrevix first: the AI apps start it from the path written now, and from here "
                               "that path stops working."));
    m_notInstalled = symbolLabel("exclamationmark.triangle.fill", warning, KelvorDesign::Shade::orange);
    m_notInstalled->setObjectName(QStringLiteral("settings.notInApplications"));
    connectGroup->rows()->addWidget(m_notInstalled);
    m_connect = new QWidget;
    m_connect->setObjectName(QStringLiteral("settings.aiConnect"));
    auto* blocks = new QVBoxLayout(m_connect);
    blocks->setContentsMargins(0, 0, 0, 0);
    blocks->setSpacing(14);
    // Stacks the given rows in order in one widget, which takes ownership of them through its
    // layout. The wider spacing of 14 between blocks shows which snippet goes with which app.
    const auto block = [](std::initializer_list<QWidget*> rows) {
        auto* result = new QWidget;
        auto* layout = new QVBoxLayout(result);
        layout->setContentsMargins(0, 2, 0, 2);
        layout->setSpacing(8);
        for (auto* row : rows)
            layout->addWidget(row);
        return result;
    };
    // With no controls to fill, appRow() returns before it uses the name or the callback, so both
    // may be empty.
    blocks->addWidget(block({appRow("terminal", QCoreApplication::translate("AISettingsView", "Claude Code"), QCoreApplication::translate("AISettingsView", "Run this once in a terminal."), nullptr, {}, {}),
                             snippetRow("code")}));
    // appRow() fills m_desktop here, and m_codex in the next block. updateRow() uses those
    // pointers unchecked, so both rows must be built before update() first runs.
    blocks->addWidget(block({appRow("macwindow", QCoreApplication::translate("AISettingsView", "Claude Desktop"), {}, &m_desktop, QStringLiteral("settings.addClaudeDesktop"),
                                    [this](bool add) { m_pane->setClaudeDesktop(add); })}));
    blocks->addWidget(block({appRow("terminal", QCoreApplication::translate("AISettingsView", "Codex"), {}, &m_codex, QStringLiteral("settings.addCodex"),
                                    [this](bool add) { m_pane->setCodex(add); }),
                             snippetRow("codex")}));
    blocks->addWidget(block({appRow("server.rack", QCoreApplication::translate("AISettingsView", "Other apps"), QCoreApplication::translate("AISettingsView", "Most MCP apps take this JSON in their settings."),
                                    nullptr, {}, {}),
                             snippetRow("json")}));
    m_setupProblemText = label({});
    m_setupProblemText->setObjectName(QStringLiteral("settings.aiSetupProblem"));
    m_setupProblem = symbolLabel("exclamationmark.triangle.fill", m_setupProblemText, KelvorDesign::Shade::orange);
    blocks->addWidget(m_setupProblem);
    connectGroup->rows()->addWidget(m_connect);
    column->addWidget(connectGroup);

    // 4. Allowed until you quit.
    auto* allowed = new QWidget;
    auto* allowedColumn = new QVBoxLayout(allowed);
    allowedColumn->setContentsMargins(0, 0, 0, 0);
    allowedColumn->setSpacing(4);
    allowedColumn->addWidget(header(QCoreApplication::translate("AISettingsView", "Allowed until you quit")));
    auto* grants = new Group;
    // Keeps the group's layout rather than the group, since updateGrants() empties and refills it.
    m_grants = grants->rows();
    allowedColumn->addWidget(grants);
    m_allowed = allowed;
    m_allowed->setObjectName(QStringLiteral("settings.aiAllowed"));
    column->addWidget(allowed);
    // Takes up spare height, so the sections stay together at the top when the pane is taller than
    // its content.
    column->addStretch(1);

    // These notices share one full redraw, which sets everything from current state and so can run
    // in any order and as often as needed. The grants have their own path, because their rows are
    // deleted and rebuilt.
    observe(this, m_model.aiAccessChanged(), [this] { update(); });
    observe(this, m_model.aiProblem.changed, [this] { update(); });
    observe(this, m_model.space.changed, [this] { update(); });
    observe(this, m_model.environments.changed, [this] { update(); });
    observe(this, m_model.activeEnvironmentIDChanged(), [this] { update(); });
    observe(this, m_model.aiAllowed.changed, [this] { updateGrants(); });
    observe(this, m_pane->desktop.changed, [this] { update(); });
    observe(this, m_pane->codex.changed, [this] { update(); });
    observe(this, m_pane->problem.changed, [this] { update(); });
    observe(this, m_pane->copied.changed, [this] { update(); });
    // The user may have been in another application changing its setup, so coming back asks the
    // pane model to look again. What changes there reaches the widgets through the observers
    // above.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            m_pane->refresh();
    });
    update();
    updateGrants();
}

// Defaulted here because std::unique_ptr needs the complete AISettingsPane type to delete it.
AISettingsView::~AISettingsView() = default;

QSize AISettingsView::sizeHint() const
{
    // The wrapped texts decide the height at the pane's fixed width.
    return QSize(paneWidth, heightForWidth(paneWidth));
}

void AISettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    update();
    // The first show triggers one refresh; later ones come from the application becoming active.
    // The flag is set before the call, so a show event arriving during the refresh would not start
    // another.
    if (!m_shownOnce) {
        m_shownOnce = true;
        m_pane->refresh();
    }
}

// Builds one app's line. With controls it also creates the Add button and the "Added" group and
// stores them for updateRow(); set is then called with true to add and false to remove, so it must
// not be empty.
QWidget* AISettingsView::appRow(const char* symbol, const QString& title, const QString& detail, AppControls* controls,
                                const QString& addName, std::function<void(bool)> set)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(new AppTile(symbol), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* titleLabel = label(title);
    titleLabel->setFont(systemFont(13, QFont::DemiBold));
    texts->addWidget(titleLabel);
    auto* detailLabel = label(detail);
    detailLabel->setFont(captionFont());
    detailLabel->setForegroundRole(QPalette::PlaceholderText);
    texts->addWidget(detailLabel);
    layout->addLayout(texts, 1);
    // A row without controls is fixed: its title and detail are final and update() never touches
    // it.
    if (!controls)
        return row;
    controls->detail = detailLabel;
    layout->addSpacing(8);
    controls->add = new QPushButton;
    controls->add->setObjectName(addName);
    // In a dialog, an auto-default button can be pressed by Return; this keeps the key from
    // changing an app's setup by accident.
    controls->add->setAutoDefault(false);
    // The prominent look: the accent, with text that stays readable on it.
    QPalette prominent = controls->add->palette();
    const QColor accent = shadeColor(KelvorDesign::Shade::accent, QGuiApplication::palette());
    // The disabled colours are left alone, so the button still looks disabled when the connect
    // section is. Lightness runs from 0 to 255: a pure blue accent has 127, below 160, and gets
    // white text, while a pale blue of 200, 220, 255 has 227 and gets black.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        prominent.setColor(group, QPalette::Button, accent);
        prominent.setColor(group, QPalette::ButtonText, accent.lightness() < 160 ? QColor(Qt::white) : QColor(Qt::black));
    }
    controls->add->setPalette(prominent);
    // The click does not switch the row itself. The row changes when the pane model reports its
    // new state, so it shows the result and not the wish.
    connect(controls->add, &QPushButton::clicked, this, [set] { set(true); });
    layout->addWidget(controls->add, 0, Qt::AlignTop);
    // Holds the check mark and Remove together, so one setVisible() swaps them against the Add
    // button.
    controls->added = new QWidget;
    auto* addedRow = new QHBoxLayout(controls->added);
    addedRow->setContentsMargins(0, 0, 0, 0);
    addedRow->setSpacing(8);
    auto* addedLabel = label(QCoreApplication::translate("AISettingsView", "Added"));
    addedLabel->setWordWrap(false);
    addedRow->addWidget(symbolLabel("checkmark.circle.fill", addedLabel, KelvorDesign::Shade::green));
    auto* remove = new QPushButton(QCoreApplication::translate("AISettingsView", "Remove"));
    remove->setObjectName(addName + QStringLiteral(".remove"));
    remove->setAutoDefault(false);
    connect(remove, &QPushButton::clicked, this, [set] { set(false); });
    addedRow->addWidget(remove);
    layout->addWidget(controls->added, 0, Qt::AlignTop);
    return row;
}

// The key selects the snippet and also forms the object names: "codex" gives
// settings.snippet.codex and settings.copy.codex. update() finds the button by that second name,
// so the prefix must stay the same in both places.
QWidget* AISettingsView::snippetRow(const std::string& key)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    // The indent of 36 is the 26 of the app tile plus the 10 of spacing in appRow(), which puts
    // the box under the app's title.
    layout->setContentsMargins(36, 0, 0, 0);
    layout->setSpacing(8);
    auto* box = new SnippetBox;
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(7, 7, 7, 7);
    const QString snippet = qString(m_pane->snippet(key));
    auto* value = new QLabel(snippet);
    // Without this, QLabel would guess the format and could read angle brackets in a snippet as
    // markup.
    value->setTextFormat(Qt::PlainText);
    value->setFont(systemFont(11, QFont::Normal, true));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value->setObjectName(QStringLiteral("settings.snippet.") + qString(key));
    // Paths do not break at spaces: wrap anywhere instead of overflowing the pane.
    value->setWordWrap(true);
    value->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    value->setMinimumWidth(120);
    value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    boxLayout->addWidget(value);
    layout->addWidget(box, 1);
    auto* copy = new QPushButton(QCoreApplication::translate("AISettingsView", "Copy"));
    copy->setObjectName(QStringLiteral("settings.copy.") + qString(key));
    copy->setAutoDefault(false);
    // The key is captured by value because the button outlives this call. The button's text is
    // left to update(), which compares the key with the pane model's copied value.
    connect(copy, &QPushButton::clicked, this, [this, key] { Clipboard::copyText(m_pane->copy(key), false); });
    layout->addWidget(copy, 0, Qt::AlignTop);
    return row;
}

// The two visibility tests are independent, so a control that is neither add nor added leaves just
// the title and detail.
void AISettingsView::updateRow(AppControls& controls, const AIPaneModel::AppRow& row)
{
    controls.detail->setText(qString(row.detail));
    controls.add->setVisible(row.control == Control::add);
    controls.add->setText(qString(row.button));
    controls.added->setVisible(row.control == Control::added);
}

// Brings the kept widgets in line with the models and changes no model itself, so repeating it
// does no harm. It hides QWidget::update(): inside this class a plain update() means this method
// and not a repaint request.
void AISettingsView::update()
{
    const bool on = m_model.aiAccess();
    const auto sections = AIPaneModel::sections(on, m_pane->installed());
    {
        // setChecked() would otherwise emit toggled and enter the handler meant for the user's
        // clicks. The braces end the blocking at once, so later clicks are heard.
        const QSignalBlocker quiet(m_access);
        m_access->setChecked(on);
    }
    const auto& problem = m_model.aiProblem.get();
    m_aiProblem->setVisible(problem.has_value());
    // The text is cleared along with the row, so an old message does not linger in the hidden
    // label.
    m_aiProblemText->setText(problem ? qString(*problem) : QString());
    m_footer->setVisible(sections.offFooter);

    m_capabilities->setEnabled(sections.capabilities);
    const auto sentence = AIPaneModel::spaceSentence(m_model);
    // Escaping comes before the tags are added, so a space named "<i>A" appears as typed and only
    // these tags count as markup.
    const auto bold = [](const std::string& name) {
        return QStringLiteral("<b>") + qString(shownName(name)).toHtmlEscaped() + QStringLiteral("</b>");
    };
    // The template is escaped before the names go in; escaping afterwards would turn the bold tags
    // into visible text. Both names are passed to one arg() call, which replaces the markers in a
    // single pass: a space named "%2" stays as it is, while chained calls would put the
    // environment's name there.
    m_sentence->setText(qString(AIPaneModel::spaceSentenceTemplate()).toHtmlEscaped().arg(bold(sentence.space), bold(sentence.environment)));

    m_notInstalled->setVisible(sections.notInstalled);
    // The section's parts are disabled one by one instead of the whole group, because the group
    // also holds the installation warning, which must stay readable while the rest is grey.
    m_connect->setEnabled(sections.connect);
    m_connectHeader->setEnabled(sections.connect);
    updateRow(m_desktop, AIPaneModel::claudeDesktopRow(m_pane->desktop.get()));
    updateRow(m_codex, AIPaneModel::codexRow(m_pane->codex.get(), AppModel::codexConfigURL(), KelvorPlatform::AppPaths::homeFolder()));
    const auto& setupProblem = m_pane->problem.get();
    m_setupProblem->setVisible(setupProblem.has_value());
    m_setupProblemText->setText(setupProblem ? qString(*setupProblem) : QString());
    // The keys must match those given to snippetRow(). As copied is compared with each key in
    // turn, at most one button reads "Copied": after "codex", the "code" and "json" buttons go
    // back to "Copy".
    for (const char* key : {"code", "codex", "json"}) {
        if (auto* copy = findChild<QPushButton*>(QStringLiteral("settings.copy.") + QLatin1String(key)))
            copy->setText(m_pane->copied.get() == std::string(key) ? QCoreApplication::translate("AISettingsView", "Copied") : QCoreApplication::translate("AISettingsView", "Copy"));
    }

    // Disabled and not hidden, so existing permissions stay in view even when the section is off.
    m_allowed->setEnabled(sections.allowed);
}

void AISettingsView::updateGrants()
{
    // takeAt() hands over the layout item but does not delete its widget. Both need deleting;
    // without the first delete the old rows would remain on the pane.
    while (QLayoutItem* item = m_grants->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto grants = AIPaneModel::sortedGrants(m_model.aiAllowed.get());
    // The placeholder goes into the same layout as the rows, so the next rebuild removes it like
    // any other.
    if (grants.empty()) {
        auto* none = label(QCoreApplication::translate("AISettingsView", "Nothing yet. When you choose Allow Until Quit, the request shows here until you quit KelvorTrevix."));
        none->setObjectName(QStringLiteral("settings.aiNoGrants"));
        none->setForegroundRole(QPalette::PlaceholderText);
        m_grants->addWidget(none);
        return;
    }
    for (const auto& grant : grants) {
        auto* row = new QWidget;
        // Every grant's widgets carry the same names, so look a button or label up inside its row,
        // not from the pane.
        row->setObjectName(QStringLiteral("settings.grant"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto* name = label(qString(AIPaneModel::visibleText(grant.name)));
        name->setObjectName(QStringLiteral("settings.grant.name"));
        texts->addWidget(name);
        auto* environment = label(qString(AIPaneModel::visibleText(grant.environmentName)));
        environment->setObjectName(QStringLiteral("settings.grant.environment"));
        environment->setFont(captionFont());
        environment->setForegroundRole(QPalette::PlaceholderText);
        texts->addWidget(environment);
        layout->addLayout(texts, 1);
        auto* revoke = new QPushButton(QCoreApplication::translate("AISettingsView", "Revoke"));
        revoke->setObjectName(QStringLiteral("settings.revoke"));
        revoke->setAutoDefault(false);
        // The grant is captured by value, because the sorted list it comes from is gone once this
        // method returns.
        connect(revoke, &QPushButton::clicked, this, [this, grant] { m_model.revokeAIAllowance(grant); });
        layout->addWidget(revoke, 0, Qt::AlignVCenter);
        m_grants->addWidget(row);
    }
}

} // namespace KelvorTrevix::ui
