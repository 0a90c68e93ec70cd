/*
 * Lets the user pick a gRPC method, write its message as JSON and, for streaming calls, send
 * messages and end the stream. State flows one way: refresh() copies the tab into the widgets,
 * while the user's actions edit the connection or call the model and session, whose signals lead
 * back to refresh(). The header is laid out apart from that: arrange() follows the host's "narrow"
 * property, refold() follows the real width, and both leave the placing to layHeader(). Guards in
 * the text handler and in choose() stop the widgets from echoing state back as edits.
 */
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/connection/ConnectionEditorTexts.h>
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/model/grpc/GRPCViewTexts.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/foundation/PlainToolTip.h>
#include <KelvorTrevix/ui/foundation/QtString.h>
#include <KelvorTrevix/ui/grpc/GRPCStyle.h>
#include <KelvorTrevix/ui/grpc/GRPCViews.h>
#include <KelvorTrevix/ui/shared/ElidedLabel.h>
#include <KelvorTrevix/ui/shared/CodeTextView.h>
#include <KelvorTrevix/ui/shared/ConnectionLabels.h>
#include <KelvorTrevix/ui/shared/FieldBox.h>
#include <KelvorTrevix/ui/shared/ShellStyle.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDynamicPropertyChangeEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace KelvorTrevix::ui {

namespace texts = GRPCViewTexts;

// Creates all widgets first, then connects the signals, and only then calls arrange() and
// refresh(), which use nearly all of them. The header's widgets are made here once and merely
// placed by layHeader(). The tab must not be null.
GRPCMessageEditor::GRPCMessageEditor(ViewContext& context, std::shared_ptr<ConnectionTab> tab, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_tab(tab)
{
    setObjectName(QStringLiteral("grpc.messageEditor"));
    // The host picks the two-row header by its own width; the wide header must not keep the
    // window from getting narrow enough for that.
    setMinimumWidth(160);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    m_methodTitle = plainLabel(QCoreApplication::translate("GRPCViews", "Method"), this);
    setSecondary(m_methodTitle);
    m_picker = new QComboBox(this);
    m_picker->setObjectName(QStringLiteral("grpc.method"));
    m_picker->setAccessibleName(QCoreApplication::translate("GRPCViews", "Method"));
    m_picker->setMaximumWidth(320);
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated comes only from the user's own choice. Setting the index in code, as refresh()
    // does, doesn't raise it, so a redraw is not taken for a new method.
    connect(m_picker, &QComboBox::activated, this, [this](int index) { choose(index); });

    // Stands in for the picker while there are no services to list; refresh() shows one or the
    // other.
    m_loadRow = new QWidget(this);
    auto* loadLayout = new QHBoxLayout(m_loadRow);
    loadLayout->setContentsMargins(0, 0, 0, 0);
    loadLayout->setSpacing(8);
    m_selection = plainLabel({}, m_loadRow);
    m_selection->setObjectName(QStringLiteral("grpc.selection"));
    loadLayout->addWidget(m_selection);
    m_load = new QPushButton(m_loadRow);
    m_load->setObjectName(QStringLiteral("grpc.load"));
    connect(m_load, &QPushButton::clicked, this, [this] {
        if (auto tab = m_tab.lock())
            KelvorPlatform::spawn(m_context.model.executor(), m_context.model.loadGRPCDefinition(tab, true),
                                  [](KelvorPlatform::Outcome<bool>) {});
    });
    loadLayout->addWidget(m_load);

    m_methodRow = new QWidget(this);
    auto* methodLayout = new QHBoxLayout(m_methodRow);
    methodLayout->setContentsMargins(0, 0, 0, 0);
    methodLayout->setSpacing(10);
    methodLayout->addWidget(m_methodTitle);
    methodLayout->addWidget(m_picker);
    methodLayout->addWidget(m_loadRow);

    m_badge = plainLabel({}, this);
    m_badge->setObjectName(QStringLiteral("grpc.callKind"));
    QFont badgeFont = captionFont();
    badgeFont.setWeight(QFont::DemiBold);
    m_badge->setFont(badgeFont);
    m_badge->setContentsMargins(8, 2, 8, 2);

    auto* example = new QPushButton(QCoreApplication::translate("GRPCViews", "Use Example Message"), this);
    example->setObjectName(QStringLiteral("grpc.example"));
    example->setFlat(true);
    example->setCursor(Qt::PointingHandCursor);
    connect(example, &QPushButton::clicked, this, [this] {
        if (auto tab = m_tab.lock())
            KelvorPlatform::spawn(m_context.model.executor(), m_context.model.useExampleMessage(tab), [](KelvorPlatform::Outcome<void>) {});
    });
    m_example = example;

    m_header = new QVBoxLayout;
    m_header->setSpacing(8);
    column->addLayout(m_header);

    m_text = new CodeTextView;
    m_text->setIdentifier(QStringLiteral("connection.message"));
    m_text->setLanguage(CodeLanguage::json);
    m_text->setEditable(true);
    m_text->setWraps(true);
    m_text->setPlaceholder(QCoreApplication::translate("GRPCViews", "{ \"id\": \"…\" }"));
    // Skips text the connection already has. Typing "{" stores it, the change signal runs
    // refresh(), and refresh() sets "{" again; the comparison ends the circle there instead of
    // making a second edit.
    m_text->onTextChanged = [this](const std::string& value) {
        auto tab = m_tab.lock();
        if (!tab || tab->connection()->message.text == value)
            return;
        tab->editConnection([&](TrevixKit::Connection& connection) { connection.message.text = value; });
    };
    column->addWidget(new CardBackground(m_text, this), 1);

    auto* sendBar = new QHBoxLayout;
    sendBar->setSpacing(10);
    m_problem = GRPCStyle::symbolLabel({}, "exclamationmark.triangle.fill", KelvorDesign::Shade::red, this);
    m_problem->setObjectName(QStringLiteral("connection.messageProblem"));
    m_problem->setFont(captionFont());
    m_problem->setWordWrap(true);
    // Room for two lines and 2 pixels more: with a line spacing of 14 that is 30. Longer problems
    // are cut here, and refresh() puts the full text into the tooltip.
    m_problem->setMaximumHeight(QFontMetrics(captionFont()).lineSpacing() * 2 + 2);
    // Has the same stretch as the hint added next. refresh() shows only one of the two, so they
    // take turns in one place.
    sendBar->addWidget(m_problem->parentWidget(), 1);
    // One line, cut at its end: in a narrow pane it gives way first and never holds the pane wide.
    m_hint = new ElidedLabel(QCoreApplication::translate("GRPCViews", "JSON, turned into protobuf with the service definition"), this);
    m_hint->setObjectName(QStringLiteral("grpc.hint"));
    m_hint->setFont(captionFont());
    setSecondary(m_hint);
    sendBar->addWidget(m_hint, 1);
    auto* beautify = new QPushButton(QCoreApplication::translate("GRPCViews", "Beautify"), this);
    beautify->setObjectName(QStringLiteral("grpc.beautify"));
    connect(beautify, &QPushButton::clicked, this, [this] {
        auto tab = m_tab.lock();
        if (!tab)
            return;
        // An empty result leaves the message as it is, so text that can't be formatted is never
        // lost.
        if (auto result = beautified(tab->connection()->message.text))
            tab->editConnection([&](TrevixKit::Connection& connection) { connection.message.text = *result; });
    });
    m_beautify = beautify;
    sendBar->addWidget(beautify);
    m_endStream = new QPushButton(QCoreApplication::translate("GRPCViews", "End Stream"), this);
    m_endStream->setObjectName(QStringLiteral("grpc.endStream"));
    m_endStream->setToolTip(QCoreApplication::translate("GRPCViews", "No more messages: the server can answer"));
    connect(m_endStream, &QPushButton::clicked, this, [this] {
        if (auto tab = m_tab.lock())
            tab->session()->endStream();
    });
    sendBar->addWidget(m_endStream);
    m_send = new QPushButton(Icons::icon("paperplane.fill"), QCoreApplication::translate("GRPCViews", "Send"), this);
    m_send->setObjectName(QStringLiteral("connection.send"));
    m_send->setMinimumWidth(56);
    makeProminent(m_send);
    connect(m_send, &QPushButton::clicked, this, [this] {
        if (auto tab = m_tab.lock())
            m_context.model.sendConnectionMessage(tab);
    });
    sendBar->addWidget(m_send);
    column->addLayout(sendBar);

    // Starts as a copy of the current message, so that a first change elsewhere in the connection,
    // say its address, doesn't count as an edit and wipe a problem.
    m_lastMessage = tab->connection()->message;
    observe(this, tab->connectionChanged(), [this] {
        auto tab = m_tab.lock();
        if (!tab)
            return;
        // An edit of the composed message clears the last problem with it.
        if (tab->connection()->message != m_lastMessage) {
            // Stored before the problem is cleared, since clearing it signals in turn; a nested
            // call then finds the message unchanged.
            m_lastMessage = tab->connection()->message;
            if (tab->messageProblem.get())
                tab->messageProblem.set(std::nullopt);
        }
        refresh();
    });
    // These changes only need a redraw. They bypass the check above, so a new problem isn't
    // cleared by its own signal.
    for (auto* signal : {&tab->definition.changed, &tab->isLoadingDefinition.changed, &tab->messageProblem.changed,
                         &tab->session()->stateChanged, &tab->session()->streamEndedChanged, &tab->session()->callChanged})
        observe(this, *signal, [this] { refresh(); });
    // Must come before refresh(). With m_narrow still empty, the comparison in arrange() fails for
    // true and false alike, so this call lays out the header even if the host never set the
    // property, which then reads as false.
    arrange(property("narrow").toBool());
    refresh();
}

// The picker's new minimum width has to be set before oneRowHeaderWidth() is asked, because the
// method row's minimum includes it. The header is laid again in any case, as the mode has changed.
void GRPCMessageEditor::arrange(bool narrow)
{
    if (m_narrow == narrow)
        return;
    m_narrow = narrow;
    m_picker->setMinimumWidth(narrow ? 120 : 220);
    m_folded = !narrow && width() < oneRowHeaderWidth();
    layHeader();
}

// The width the header needs on one row: the method row, the call kind and the example button.
int GRPCMessageEditor::oneRowHeaderWidth() const
{
    // Must equal the spacing layHeader() gives its rows. With a method row of 300, an example
    // button of 140 and a call kind of 60, the result is 300 + 10 + 140 + 60 + 10 = 520, or 450
    // without the call kind.
    constexpr int spacing = 10;
    int width = m_methodRow->minimumSizeHint().width() + spacing + m_example->sizeHint().width();
    // isHidden() tells only whether the badge itself was switched off. isVisible() would also be
    // false before the window is shown, and the width would come out too small.
    if (!m_badge->isHidden())
        width += m_badge->sizeHint().width() + spacing;
    return width;
}

void GRPCMessageEditor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refold();
}

// The host picks the wide header by its own width, whatever the header's words need in this
// language: where they don't fit on one row, the call kind and the example button take a second
// one rather than push the picker's arrow out of the pane.
void GRPCMessageEditor::refold()
{
    // Only the wide form can fold; the narrow one has two rows already. The needed width comes
    // from the widgets' own hints and not from the present layout, so folding doesn't change the
    // answer and the header can't flip back and forth.
    const bool folded = m_narrow == false && width() < oneRowHeaderWidth();
    if (folded != m_folded) {
        m_folded = folded;
        layHeader();
    }
}

// Empties the header and fills it anew. Deleting a layout item leaves its widget alone, so method
// row, badge and example button stay children of the editor and are placed again below.
void GRPCMessageEditor::layHeader()
{
    while (auto* item = m_header->takeAt(0)) {
        // For a nested row, item and layout are the same object: its inner items go first, then
        // the delete below removes the row itself.
        if (auto* layout = item->layout()) {
            while (auto* inner = layout->takeAt(0))
                delete inner;
        }
        delete item;
    }
    // The host's narrow mode and a folded wide header share the two-row form; they differ only in
    // the picker's minimum width.
    const bool narrow = m_narrow.value_or(false) || m_folded;
    auto* first = new QHBoxLayout;
    first->setSpacing(10);
    first->addWidget(m_methodRow);
    if (narrow) {
        first->addStretch();
        m_header->addLayout(first);
        auto* second = new QHBoxLayout;
        second->setSpacing(10);
        second->addWidget(m_badge);
        second->addStretch();
        second->addWidget(m_example);
        m_header->addLayout(second);
    } else {
        first->addWidget(m_badge);
        first->addStretch();
        first->addWidget(m_example);
        m_header->addLayout(first);
    }
}

bool GRPCMessageEditor::event(QEvent* event)
{
    // The host switches the form by setting a dynamic property, and Qt reports that with this
    // event. arrange() returns early if the value is the one already in use.
    if (event->type() == QEvent::DynamicPropertyChange
        && static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "narrow")
        arrange(property("narrow").toBool());
    // The badge's fill and the secondary text colors are worked out from the palette, so they have
    // to be set again.
    if (event->type() == QEvent::PaletteChange)
        refresh();
    return QWidget::event(event);
}

// Brings every widget in line with the tab. It runs on each observed signal, often several times
// for one action, so it must not edit the connection.
void GRPCMessageEditor::refresh()
{
    auto tab = m_tab.lock();
    if (!tab)
        return;
    const auto& connection = *tab->connection();
    const auto& definition = tab->definition.get();
    const auto selection = texts::selectionText(connection);
    const bool hasServices = !texts::visibleServices(definition).empty();

    m_picker->setVisible(hasServices);
    m_loadRow->setVisible(!hasServices);
    if (hasServices) {
        // While this is set, choose() ignores the picker, whose rows and tags don't match during a
        // rebuild.
        m_filling = true;
        const auto items = texts::methodItems(connection, definition, tab->selectedMethod().has_value());
        // Title and tag together identify a row, so a changed title counts as a change even if its
        // tag stays the same.
        std::vector<std::string> shown;
        for (const auto& item : items)
            shown.push_back(item.title + '\n' + item.tag);
        // Rebuilt only when the items change, so an open pop-up is left alone by other redraws.
        if (shown != m_shownItems) {
            m_shownItems = shown;
            m_picker->clear();
            m_tags.clear();
            auto* model = qobject_cast<QStandardItemModel*>(m_picker->model());
            for (const auto& item : items) {
                // Service and method names from a .proto file or a server: controls as marks.
                m_picker->addItem(qString(visibleText(item.title)), qString(item.tag));
                // One tag for each picker row, section headings included, so choose() can use the
                // picker's index here directly.
                m_tags.push_back(item.tag);
                const int index = m_picker->count() - 1;
                if (item.kind == texts::MethodItem::Kind::section) {
                    // Headings can be neither picked nor highlighted. If the picker's model is of
                    // another type, the row merely stays an ordinary one.
                    if (auto* row = model ? model->item(index) : nullptr) {
                        row->setFlags(row->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
                        QFont font = row->font();
                        font.setWeight(QFont::DemiBold);
                        row->setFont(font);
                    }
                }
            }
        }
        // Stays -1, an empty picker, when the connection's method isn't among the items. Headings
        // are skipped as matches but still counted: with a heading, A and B, choosing B gives 2.
        int current = -1;
        for (std::size_t index = 0; index < items.size(); ++index)
            if (items[index].tag == selection && items[index].kind != texts::MethodItem::Kind::section)
                current = static_cast<int>(index);
        m_picker->setCurrentIndex(current);
        // The whole name, for when the picker is too narrow for it.
        m_picker->setToolTip(m_picker->currentText());
        m_filling = false;
    } else {
        m_selection->setFont(systemFont(13, QFont::Normal, !selection.empty()));
        m_selection->setText(selection.empty() ? QCoreApplication::translate("GRPCViews", "Load the service definition first") : qString(visibleText(selection)));
        // The same label serves both cases, so the editor's palette is put back to undo a
        // secondary color from an earlier call.
        if (selection.empty())
            setSecondary(m_selection);
        else
            m_selection->setPalette(palette());
        m_load->setText(*tab->isLoadingDefinition ? QCoreApplication::translate("GRPCViews", "Loading…") : QCoreApplication::translate("GRPCViews", "Load"));
        m_load->setEnabled(!*tab->isLoadingDefinition);
    }

    const auto kind = tab->callKind();
    m_badge->setVisible(kind.has_value());
    if (kind) {
        m_badge->setText(qString(TrevixKit::title(*kind)));
        QColor fill = palette().color(QPalette::PlaceholderText);
        // Replaces the color's own alpha instead of scaling it. A black placeholder color gives
        // rgba(0,0,0,a) with a close to 0.15.
        fill.setAlphaF(0.15);
        m_badge->setStyleSheet(QStringLiteral("QLabel { background: rgba(%1,%2,%3,%4); border-radius: 8px; }")
                                   .arg(fill.red())
                                   .arg(fill.green())
                                   .arg(fill.blue())
                                   .arg(fill.alphaF()));
    }
    m_example->setEnabled(connection.grpcMethod().has_value());
    // Comes after the picker, load row and badge are updated, because their visibility and text
    // decide how wide the header has to be.
    refold();

    m_text->setText(connection.message.text);
    m_beautify->setEnabled(canBeautify(connection.message.text));

    const auto& problem = tab->messageProblem.get();
    m_problem->parentWidget()->setVisible(problem.has_value());
    m_hint->setVisible(!problem);
    if (problem) {
        m_problem->setText(qString(*problem));
        m_problem->setToolTip(plainToolTip(qString(*problem)));
    }

    // Send and End Stream appear and become usable together. The kind may be empty here, when no
    // call kind is known.
    const auto controls = texts::streamControls(kind, tab->session()->isOpen(), tab->session()->streamEnded());
    m_endStream->setVisible(controls.shown);
    m_send->setVisible(controls.shown);
    m_endStream->setEnabled(controls.enabled);
    m_send->setEnabled(controls.enabled);
    m_send->setToolTip(qString(controls.sendTooltip));
}

// Writes the chosen method into the connection; the change signal then updates the picker, badge
// and buttons.
void GRPCMessageEditor::choose(int index)
{
    if (m_filling || index < 0 || index >= static_cast<int>(m_tags.size()))
        return;
    auto tab = m_tab.lock();
    if (!tab)
        return;
    const auto method = texts::methodFromTag(m_tags[static_cast<std::size_t>(index)]);
    if (!method) {
        // The picker has already moved to the clicked row, so a tag that names no method needs a
        // redraw to put it back on the connection's own.
        refresh();
        return;
    }
    tab->editConnection([&](TrevixKit::Connection& connection) { connection.service = method->first; });
    tab->editConnection([&](TrevixKit::Connection& connection) { connection.method = method->second; });
    // Service and method lie outside the message, so the connection observer doesn't clear the
    // problem for them. It is done here, as the problem belonged to the former choice.
    if (tab->messageProblem.get())
        tab->messageProblem.set(std::nullopt);
}

} // namespace KelvorTrevix::ui
