/*
 * Holds the part of a message editor that does not depend on the kind of connection. A subclass
 * changes the composed message through editMessage, which writes it to the tab; the tab's change
 * signals then come back to the observers that followMessage sets up, and these clear a shown
 * problem and refresh the send button. The tab is held weakly, so methods that read it return
 * early once it is gone. makeTextView and makeFooter have to run before showMessageText and
 * refreshSendState, which use the widgets made there.
 */
#include <KelvorTrevix/model/connection/ConnectionEditorTexts.h>
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/ui/connection/ProtocolMessageEditor.h>
#include <KelvorTrevix/ui/connection/ProtocolPanes.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/foundation/QtString.h>
#include <KelvorTrevix/ui/shared/CodeTextView.h>
#include <KelvorTrevix/ui/shared/ConnectionLabels.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace KelvorTrevix::ui {

using TrevixKit::ConnectionMessage;

ProtocolMessageEditor::ProtocolMessageEditor(ViewContext& context, std::shared_ptr<ConnectionTab> tab, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_tab(tab)
{
}

void ProtocolMessageEditor::editMessage(const std::function<void(ConnectionMessage&)>& change)
{
    auto tab = m_tab.lock();
    if (!tab)
        return;
    // The change runs on a copy, so the result can be compared with the stored message. Setting
    // QoS 1 where it is already 1 leaves the two equal and writes nothing.
    auto message = tab->connection()->message;
    change(message);
    if (!(message == tab->connection()->message))
        tab->editConnection([&](TrevixKit::Connection& connection) { connection.message = std::move(message); });
}

CodeTextView* ProtocolMessageEditor::makeTextView(std::function<void(const std::string&)> written)
{
    // Made without a parent, so nothing owns the view until the subclass puts it in a layout or
    // under another widget.
    m_text = new CodeTextView;
    m_text->setIdentifier(QStringLiteral("connection.message"));
    m_text->setEditable(true);
    m_text->setWraps(true);
    m_text->onTextChanged = std::move(written);
    return m_text;
}

QHBoxLayout* ProtocolMessageEditor::makeFooter(const QString& captionIdentifier, FooterTexts texts, std::function<void()> beautify)
{
    auto* footer = new QHBoxLayout;
    footer->setSpacing(10);
    m_caption = plainLabel({}, this);
    m_caption->setObjectName(captionIdentifier);
    m_caption->setFont(captionFont());
    setSecondary(m_caption);
    footer->addWidget(m_caption);
    m_beautify = new QPushButton(texts.beautify, this);
    m_beautify->setObjectName(QStringLiteral("connection.beautify"));
    m_beautify->setToolTip(texts.beautifyHelp);
    // In a dialog, an auto-default button can be pressed by Return from another field; this keeps
    // that from reformatting the text.
    m_beautify->setAutoDefault(false);
    connect(m_beautify, &QPushButton::clicked, this, std::move(beautify));
    footer->addWidget(m_beautify);
    m_problem = protocolMessageProblemLabel(this);
    footer->addWidget(m_problem, 1);
    // While the problem line is hidden, this spacer takes up the free width and keeps the send
    // button at the far end. Once the line shows, its stretch of 1 wins over the 0 here.
    footer->addStretch(0);
    m_send = protocolSendButton(texts.send, m_tab, m_context.model, this);
    footer->addWidget(m_send);
    // Kept because refreshSendState asks for the tooltip again each time. It must hold a callable:
    // an empty std::function throws when called.
    m_sendHelp = std::move(texts.sendHelp);
    return footer;
}

void ProtocolMessageEditor::followMessage()
{
    auto tab = m_tab.lock();
    if (!tab)
        return;
    // Every store counts: a change of the composed message clears a shown problem at once,
    // before a send in the same turn can set a new one.
    m_shownMessage = tab->connection()->message;
    observeEach(this, tab->connectionChanged(), [this] {
        auto tab = m_tab.lock();
        // The signal covers the whole connection, so an edit elsewhere, such as to a topic row,
        // must not clear the problem of an unchanged message.
        if (!tab || (m_shownMessage && *m_shownMessage == tab->connection()->message))
            return;
        m_shownMessage = tab->connection()->message;
        if (tab->messageProblem->has_value())
            tab->messageProblem.set(std::nullopt);
    });
    observe(this, tab->messageProblem.changed, [this] { refreshSendState(); });
    observe(this, tab->session()->stateChanged, [this] { refreshSendState(); });
}

void ProtocolMessageEditor::showMessageText(const std::string& text, ConnectionMessage::Format format, const std::string& placeholder, bool json)
{
    m_text->setLanguage(codeLanguage(format));
    m_text->setPlaceholder(qString(placeholder));
    if (m_text->text() != text)
        m_text->setText(text);
    m_beautify->setVisible(json);
    // m_testedText starts unset, so even an empty first text is tested. While json is false the
    // remembered text stays, so going from JSON to another format and back with the same text
    // reuses the button's state.
    if (json && m_testedText != text) {
        m_beautify->setEnabled(canBeautify(text));
        m_testedText = text;
    }
}

void ProtocolMessageEditor::refreshSendState()
{
    auto tab = m_tab.lock();
    if (!tab)
        return;
    const bool open = tab->session()->isOpen();
    m_send->setEnabled(open);
    m_send->setToolTip(qString(m_sendHelp(open)));
    setProtocolProblem(m_problem, *tab->messageProblem);
}

bool ProtocolMessageEditor::event(QEvent* event)
{
    // The composer tells the editor its width class through the "narrow" property.
    if (event->type() == QEvent::DynamicPropertyChange) {
        // Any dynamic property ends up here, and the comparison with m_narrow drops the unrelated
        // ones. A property that was never set reads as false, which matches the initial m_narrow.
        const bool narrow = property("narrow").toBool();
        if (narrow != m_narrow) {
            m_narrow = narrow;
            narrowChanged();
        }
    }
    return QWidget::event(event);
}

} // namespace KelvorTrevix::ui
