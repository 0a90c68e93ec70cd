/*
 * Lays out the settings window: a scrolling form of grouped rows and, when a slot supplies one, an
 * AI pane in a second tab. The helpers at the top build labels, groups and rows, and
 * GeneralSettingsView fills them section by section. Controls write their changes straight to
 * GeneralSettings, the model or the update controller, so there is no apply step. In the other
 * direction, observers call updateRelaunch and updateData to renew what can change while the
 * window is open. SettingsWindow picks the one-pane or two-tab form once, in its constructor, and
 * stores later tab choices.
 */
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/shell/TipPrompt.h>
#include <KelvorTrevix/model/shell/UpdateController.h>
#include <KelvorTrevix/ui/foundation/FileRevealer.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/foundation/Slots.h>
#include <KelvorTrevix/ui/foundation/ViewContext.h>
#include <KelvorTrevix/ui/shared/PlainLabel.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <KelvorTrevix/ui/shell/SettingsWindow.h>
#include <platform/UserDefaults.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace KelvorTrevix::ui {
namespace {

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

// A label in a level of the text hierarchy, kept in step with the application palette.
class SettingsShadedLabel : public QLabel {
public:
    SettingsShadedLabel(const QString& value, KelvorDesign::Shade shade, QWidget* parent = nullptr)
        : QLabel(value, parent)
        , m_shade(shade)
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        apply();
    }

protected:
    void changeEvent(QEvent* event) override
    {
        // setPalette inside apply sends PaletteChange to this same label; without the flag the
        // handler would enter apply again from within itself.
        if (event->type() == QEvent::PaletteChange && !m_applying)
            apply();
        QLabel::changeEvent(event);
    }

private:
    void apply()
    {
        m_applying = true;
        QPalette colours = palette();
        // Shades from the application's palette, not the label's own, whose WindowText already
        // holds the previous result. A switch of theme therefore starts from the new base colours.
        colours.setColor(QPalette::WindowText, shadeColor(m_shade, QGuiApplication::palette()));
        setPalette(colours);
        m_applying = false;
    }
    KelvorDesign::Shade m_shade;
    bool m_applying = false;
};

QLabel* secondary(const QString& value, QWidget* parent = nullptr)
{
    auto* label = new SettingsShadedLabel(value, KelvorDesign::Shade::secondary, parent);
    label->setFont(calloutFont());
    return label;
}

// A group of the form: rows on a rounded surface with a thin line between them.
class SettingsGroup : public QFrame {
public:
    explicit SettingsGroup(QWidget* parent = nullptr)
        : QFrame(parent)
    {
        auto* rows = new QVBoxLayout(this);
        rows->setContentsMargins(12, 4, 12, 4);
        rows->setSpacing(0);
    }
    // Puts a divider before a row unless it is the first, so three rows get two lines. The cast
    // relies on the constructor having installed a QVBoxLayout, and that layout makes the row a
    // child of the group.
    void add(QWidget* row)
    {
        auto* rows = static_cast<QVBoxLayout*>(layout());
        if (rows->count() > 0) {
            auto* line = new QFrame(this);
            // A plain frame one pixel high draws nothing itself; it reserves the place, and
            // paintEvent fills it with the separator colour.
            line->setFixedHeight(1);
            line->setObjectName(QStringLiteral("settings.rowDivider"));
            rows->addWidget(line);
            m_lines.push_back(line);
        }
        rows->addWidget(row);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half-pixel inset keeps the one-pixel pen inside the widget: at a width of 100 the
        // outline runs from 0.5 to 99.5 and its stroke covers 0 to 1 and 99 to 100, so no edge is
        // cut off.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        QColor fill = palette().color(QPalette::Base);
        painter.fillPath(path, fill);
        painter.setPen(QPen(separatorColor(palette()), 1));
        painter.drawPath(path);
        // The dividers are children of the group, so their geometry is already in the painter's
        // coordinates. Taking the colour here, at paint time, lets them follow a palette change
        // without extra handling.
        for (QFrame* line : m_lines)
            painter.fillRect(QRect(line->x(), line->y(), line->width(), 1), separatorColor(palette()));
    }

private:
    std::vector<QFrame*> m_lines;
};

// A row: its title (and a second line under it) at the leading edge, the control at the end.
QWidget* settingsRow(const QString& title, const QString& note, QWidget* control, QLabel** titleOut = nullptr,
                     QLabel** noteOut = nullptr)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(12);
    auto* labels = new QVBoxLayout;
    labels->setSpacing(2);
    auto* titleLabel = plainLabel(title);
    titleLabel->setWordWrap(true);
    labels->addWidget(titleLabel);
    if (titleOut)
        *titleOut = titleLabel;
    // Null and empty differ here: QString() gives a row without a second line and leaves noteOut
    // untouched, while a single space still creates the label for a caller that fills it later.
    if (!note.isNull()) {
        QLabel* noteLabel = secondary(note);
        labels->addWidget(noteLabel);
        if (noteOut)
            *noteOut = noteLabel;
    }
    layout->addLayout(labels, 1);
    if (control)
        layout->addWidget(control, 0, Qt::AlignVCenter | Qt::AlignRight);
    return row;
}

// The form's column has no spacing of its own, so the 14 pixels above the header are what sets a
// section apart from the one before.
QLabel* sectionHeader(const QString& value)
{
    auto* label = plainLabel(value);
    label->setFont(headlineFont());
    label->setContentsMargins(4, 14, 0, 6);
    return label;
}

QLabel* sectionFooter(const QString& value)
{
    QLabel* label = secondary(value);
    label->setContentsMargins(4, 6, 4, 0);
    label->setObjectName(QStringLiteral("settings.footer"));
    return label;
}

// Writes the tab the user chose; a file that cannot be written keeps the choice for this run.
void storeTab(KelvorPlatform::UserDefaults& defaults, const std::string& tab)
{
    try {
        defaults.setString(settingsTabKey, tab);
    } catch (const std::exception&) {
    }
}

} // namespace

GeneralSettingsView::GeneralSettingsView(AppModel& model, SettingsServices services, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("settings.general"));
    // Gaps in the services are filled before GeneralSettings is built, because it is given the
    // language list. An empty list is replaced by the result of systemLanguages(), a missing
    // reveal by a FileRevealer.
    if (m_services.systemLanguages.empty())
        m_services.systemLanguages = systemLanguages();
    if (!m_services.reveal)
        m_services.reveal = [](const std::filesystem::path& folder) { FileRevealer()(folder); };
    m_settings = std::make_unique<GeneralSettings>(model, m_services.runningLocalization, m_services.systemLanguages);
    const GeneralSettingsTexts texts = generalSettingsTexts();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("settings.form"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The form follows the viewport's width, so long texts wrap instead of running past an edge
    // that has no scroll bar.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);
    auto* form = new QWidget;
    form->setAutoFillBackground(false);
    scroll->setWidget(form);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(20, 6, 20, 20);
    column->setSpacing(0);

    // The order in the column is header, group, footer, and an empty footer text adds no label. It
    // captures by reference, so it may be used only within this constructor.
    const auto addSection = [&](const std::string& header, SettingsGroup* group, const std::string& footer) {
        column->addWidget(sectionHeader(text(header)));
        column->addWidget(group);
        if (!footer.empty())
            column->addWidget(sectionFooter(text(footer)));
    };

    // The argument is false without a controller or with an unconfigured one. The updates case
    // uses the controller unchecked, so that section may be listed only when this is true.
    for (const SettingsSection section : generalSections(m_services.updates && m_services.updates->isConfigured())) {
        auto* group = new SettingsGroup;
        switch (section) {
        case SettingsSection::language: {
            group->setObjectName(QStringLiteral("settings.section.language"));
            m_language = new QComboBox;
            m_language->setObjectName(QStringLiteral("settings.language"));
            m_language->setAccessibleName(text(texts.languageTitle));
            for (const LanguageChoice& choice : languageChoices())
                m_language->addItem(text(choice.title), static_cast<int>(choice.language));
            m_language->setCurrentIndex(m_language->findData(static_cast<int>(m_settings->language.get())));
            // activated comes only from the user's own choice, so setting the index in code
            // doesn't write the language back. The value is read from the item's data, so the
            // order of the choices is free to change.
            connect(m_language, &QComboBox::activated, this, [this](int index) {
                m_settings->chooseLanguage(static_cast<AppLanguage>(m_language->itemData(index).toInt()));
            });
            group->add(settingsRow(text(texts.languageTitle), QString(), m_language));

            auto* relaunch = new QPushButton(text(texts.relaunchNow));
            relaunch->setObjectName(QStringLiteral("settings.relaunch"));
            connect(relaunch, &QPushButton::clicked, this, [this] {
                if (m_services.relaunch)
                    m_services.relaunch();
            });
            // The note stands in the title's place. Both row and label are kept because
            // updateRelaunch sets the text and shows or hides the row.
            m_relaunchRow = settingsRow(text(texts.relaunchNote), QString(), relaunch, &m_relaunchText);
            m_relaunchRow->setObjectName(QStringLiteral("settings.relaunchRow"));
            m_relaunchText->setObjectName(QStringLiteral("settings.relaunchNote"));
            group->add(m_relaunchRow);
            addSection(texts.languageHeader, group, {});
            break;
        }
        case SettingsSection::requests: {
            group->setObjectName(QStringLiteral("settings.section.requests"));
            auto* timeoutControl = new QWidget;
            auto* timeoutLayout = new QHBoxLayout(timeoutControl);
            timeoutLayout->setContentsMargins(0, 0, 0, 0);
            timeoutLayout->setSpacing(6);
            auto* timeout = new QLineEdit;
            timeout->setObjectName(QStringLiteral("settings.timeout"));
            timeout->setAccessibleName(text(texts.timeoutField));
            timeout->setAlignment(Qt::AlignRight);
            timeout->setFixedWidth(70);
            // Up to 12 significant digits without trailing zeros: 30.0 shows as 30, and 0.5 as 0,5
            // where the locale uses a decimal comma.
            timeout->setText(QLocale().toString(m_settings->timeout(), 'g', 12));
            // Numbers as the user's locale writes them; no bounds.
            connect(timeout, &QLineEdit::textEdited, this, [this](const QString& typed) {
                // Stored with each keystroke that parses: typing 45 sets 4, then 45. Text that
                // doesn't parse, such as an emptied field, leaves the last stored value in force.
                bool ok = false;
                const double seconds = QLocale().toDouble(typed.trimmed(), &ok);
                if (ok)
                    m_settings->setTimeout(seconds);
            });
            timeoutLayout->addWidget(timeout);
            timeoutLayout->addWidget(plainLabel(text(texts.seconds)));
            group->add(settingsRow(text(texts.timeoutTitle), text(texts.timeoutNote), timeoutControl));

            auto* redirects = new QCheckBox;
            redirects->setObjectName(QStringLiteral("settings.followRedirects"));
            redirects->setAccessibleName(text(texts.followRedirects));
            redirects->setChecked(m_settings->followRedirects());
            // Unlike activated or textEdited, toggled also fires for changes made in code, so the
            // stored value is set before this connection. The check box for TLS below keeps the
            // same order.
            connect(redirects, &QCheckBox::toggled, this, [this](bool on) { m_settings->setFollowRedirects(on); });
            group->add(settingsRow(text(texts.followRedirects), text(texts.followRedirectsNote), redirects));

            auto* verify = new QCheckBox;
            verify->setObjectName(QStringLiteral("settings.verifySSL"));
            verify->setAccessibleName(text(texts.verifyTLS));
            verify->setChecked(m_settings->verifyTLS());
            connect(verify, &QCheckBox::toggled, this, [this](bool on) { m_settings->setVerifyTLS(on); });
            group->add(settingsRow(text(texts.verifyTLS), text(texts.verifyTLSNote), verify));
            addSection(texts.requestsHeader, group, {});
            break;
        }
        case SettingsSection::history: {
            group->setObjectName(QStringLiteral("settings.section.history"));
            auto* keep = new QComboBox;
            keep->setObjectName(QStringLiteral("settings.historyLimit"));
            keep->setAccessibleName(text(texts.keep));
            for (const HistoryLimitChoice& choice : historyLimitChoices())
                keep->addItem(text(choice.title), static_cast<qlonglong>(choice.limit));
            keep->setCurrentIndex(keep->findData(static_cast<qlonglong>(m_settings->historyLimit())));
            connect(keep, &QComboBox::activated, this, [this, keep](int index) {
                m_settings->setHistoryLimit(keep->itemData(index).toLongLong());
            });
            group->add(settingsRow(text(texts.keep), QString(), keep));

            m_clearHistory = new QPushButton(text(texts.clearHistory));
            m_clearHistory->setObjectName(QStringLiteral("settings.clearHistory"));
            // Destructive: drawn in red while it can be pressed; disabled, it greys like any button.
            QPalette red = m_clearHistory->palette();
            const QColor destructive = shadeColor(KelvorDesign::Shade::red, QGuiApplication::palette());
            red.setColor(QPalette::Active, QPalette::ButtonText, destructive);
            red.setColor(QPalette::Inactive, QPalette::ButtonText, destructive);
            m_clearHistory->setPalette(red);
            connect(m_clearHistory, &QPushButton::clicked, this, [this] { m_model.clearHistory(); });
            group->add(settingsRow(text(texts.sentRequests), QString(), m_clearHistory));
            addSection(texts.historyHeader, group, {});
            break;
        }
        case SettingsSection::data: {
            group->setObjectName(QStringLiteral("settings.section.data"));
            auto* show = new QPushButton(text(texts.showFolder));
            show->setObjectName(QStringLiteral("settings.showFolder"));
            connect(show, &QPushButton::clicked, this, [this] { m_services.reveal(m_settings->prepareSpaceFolderReveal()); });
            // The spaces are placeholders: a non-null note makes settingsRow create the second
            // label, which updateData needs, since it writes to m_dataPath without a check.
            QWidget* row = settingsRow(QStringLiteral(" "), QStringLiteral(" "), show, &m_dataTitle, &m_dataPath);
            m_dataTitle->setObjectName(QStringLiteral("settings.spaceTitle"));
            m_dataPath->setObjectName(QStringLiteral("settings.spaceFolder"));
            m_dataPath->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            group->add(row);
            // No footer is passed here: an empty text would create no label, and addSection hands
            // back no pointer through which a later text could be set.
            addSection(texts.dataHeader, group, {});
            // The footer follows the open space's layout (updateData).
            m_dataFooter = sectionFooter(QString());
            column->addWidget(m_dataFooter);
            break;
        }
        case SettingsSection::updates: {
            group->setObjectName(QStringLiteral("settings.section.updates"));
            // The lambdas below copy this pointer, so the controller must outlive the view.
            UpdateController* updates = m_services.updates;
            m_automatic = new QCheckBox;
            m_automatic->setObjectName(QStringLiteral("settings.automaticUpdates"));
            m_automatic->setAccessibleName(text(texts.checkAutomatically));
            m_automatic->setChecked(updates->automaticallyChecks());
            connect(m_automatic, &QCheckBox::toggled, this, [updates](bool on) { updates->setAutomaticallyChecks(on); });
            // Brings in a change made elsewhere. If the check box caused the change itself,
            // setChecked finds the same state and emits no toggled, which ends the round trip.
            observe(this, updates->automaticallyChecksChanged(), [this, updates] { m_automatic->setChecked(updates->automaticallyChecks()); });
            group->add(settingsRow(text(texts.checkAutomatically), QString(), m_automatic));
            auto* check = new QPushButton(text(texts.checkNow));
            check->setObjectName(QStringLiteral("settings.checkNow"));
            connect(check, &QPushButton::clicked, this, [updates] { updates->checkForUpdates(); });
            group->add(settingsRow(QString(), QString(), check));
            addSection(texts.updatesHeader, group, texts.updatesFooter);
            break;
        }
        case SettingsSection::application: {
            group->setObjectName(QStringLiteral("settings.section.application"));
            auto* version = plainLabel(text(m_services.tips ? m_services.tips->currentVersion() : TipPrompt::versionText({}, {})));
            version->setObjectName(QStringLiteral("settings.version"));
            version->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            group->add(settingsRow(text(texts.version), QString(), version));

            auto* block = new QWidget;
            auto* blockLayout = new QVBoxLayout(block);
            blockLayout->setContentsMargins(0, 4 + 8, 0, 4 + 8);
            blockLayout->setSpacing(10);
            QLabel* support = secondary(text(texts.support));
            support->setObjectName(QStringLiteral("settings.support"));
            blockLayout->addWidget(support);
            const TipPrompt::Texts tipTexts = TipPrompt::texts();
            auto* tip = new QPushButton(text(std::string(TipPrompt::serviceName)));
            tip->setObjectName(QStringLiteral("settings.tip"));
            tip->setAccessibleName(text(tipTexts.tipLabel));
            tip->setFixedHeight(32);
            tip->setIcon(QIcon(QStringLiteral(":/shell/kelvortrevix-mark.svg")));
            // The button is shown even without a tip service; pressing it then does nothing.
            connect(tip, &QPushButton::clicked, this, [this] {
                if (m_services.tips)
                    m_services.tips->openTipPage();
            });
            blockLayout->addWidget(tip, 0, Qt::AlignLeft);
            group->add(block);
            addSection(texts.applicationHeader, group, {});
            break;
        }
        }
    }
    column->addStretch(1);

    observe(this, m_settings->language.changed, [this] { updateRelaunch(); });
    observe(this, m_settings->workRunning.changed, [this] { updateRelaunch(); });
    observe(this, model.history.changed, [this] { m_clearHistory->setEnabled(m_settings->canClearHistory()); });
    observe(this, model.space.changed, [this] { updateData(); });
    observe(this, model.files.changed, [this] { updateData(); });
    // Sets the starting state by hand, as the observers are there for later changes. These calls
    // need the language, history and data sections to have been built, because they use widgets
    // from those without a null check.
    updateRelaunch();
    updateData();
    m_clearHistory->setEnabled(m_settings->canClearHistory());
}

GeneralSettingsView::~GeneralSettingsView() = default;

void GeneralSettingsView::focusFirstControl()
{
    // Taken when the window becomes active.
    m_language->setFocus();
}

void GeneralSettingsView::updateRelaunch()
{
    // Puts the lines in one label, separated by line breaks: A and B give A, a break, then B, and
    // no lines give an empty text. Visibility is decided separately by needsRelaunch, not by
    // whether there is text.
    const std::vector<std::string> lines = m_settings->relaunchLines();
    QString joined;
    for (const std::string& line : lines)
        joined += (joined.isEmpty() ? QString() : QStringLiteral("\n")) + text(line);
    m_relaunchText->setText(joined);
    m_relaunchRow->setVisible(m_settings->needsRelaunch());
}

void GeneralSettingsView::updateData()
{
    m_dataTitle->setText(text(spaceFolderTitle(m_model.space.get())));
    m_dataPath->setText(QString::fromStdString(m_settings->spaceFolder().string()));
    m_dataFooter->setText(text(m_settings->dataFooter()));
}

SettingsWindow::SettingsWindow(ViewContext& context, SettingsServices services, QWidget* parent)
    : SurfaceWidget(parent)
    , m_model(context.model)
{
    const SettingsWindowTexts texts = settingsWindowTexts();
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(text(texts.windowTitle));
    // Every setting is kept the moment it changes: Escape simply closes, as a panel's does.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setObjectName(QStringLiteral("settings.close"));
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    auto* layout = new QVBoxLayout(this);
    // No parent yet: the layout or the tab widget, whichever takes it below, gives it one.
    m_general = new GeneralSettingsView(context.model, std::move(services));
    // This form creates no tab widget, which sizeHint checks through m_tabs, and it stores no tab
    // choice.
    if (!Slots::hasSettingsTab("ai")) {
        // Without an AI pane General stands alone.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_general);
        m_general->focusFirstControl();
        return;
    }
    layout->setContentsMargins(8, 8, 8, 8);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("settings.tabs"));
    m_tabs->setDocumentMode(true);
    m_tabs->addTab(m_general, Icons::icon("gearshape"), text(texts.generalTab));
    m_ai = Slots::settingsTab(context, "ai", nullptr);
    // The AI pane is taller than General: it scrolls in a window of General's height.
    auto* aiScroll = new QScrollArea;
    aiScroll->setObjectName(QStringLiteral("settings.aiScroll"));
    aiScroll->setFrameShape(QFrame::NoFrame);
    aiScroll->setWidgetResizable(true);
    aiScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    aiScroll->viewport()->setAutoFillBackground(false);
    // The scroll area takes ownership of the pane, which was requested with no parent; m_ai is
    // kept for sizeHint.
    aiScroll->setWidget(m_ai);
    m_tabs->addTab(aiScroll, Icons::icon("sparkles"), text(texts.aiTab));
    layout->addWidget(m_tabs);
    // Index 0 is General and 1 the AI pane, in the order the tabs were added. The handler below
    // uses the same numbers, so a reordering must change both places.
    m_tabs->setCurrentIndex(settingsTab(context.model.defaults(), true) == "ai" ? 1 : 0);
    if (m_tabs->currentWidget() == m_general)
        m_general->focusFirstControl();
    m_aiScroll = aiScroll;
    // Connected after the stored tab has been restored, so opening the window doesn't write it
    // back.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        storeTab(m_model.defaults(), index == 1 ? "ai" : "general");
    });
}

// Starts from General's pane size and adds the layout's margins: 8 on each side, so 16 each way,
// in the tabbed form, and nothing when General stands alone.
QSize SettingsWindow::sizeHint() const
{
    const QMargins margins = layout()->contentsMargins();
    int width = GeneralSettingsView::paneWidth;
    int height = GeneralSettingsView::paneHeight;
    if (m_tabs) {
        const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        // Leaves room for a vertical scroll bar beside the AI pane: a hint of 600 with a bar of 16
        // asks for 616, used if that is more than General's width. The height grows only by the
        // tab bar.
        width = std::max(width, m_ai->sizeHint().width() + scrollBar);
        height += m_tabs->tabBar()->sizeHint().height();
    }
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

} // namespace KelvorTrevix::ui
