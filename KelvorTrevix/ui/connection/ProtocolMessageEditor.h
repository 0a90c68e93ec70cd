#pragma once
// What the MQTT and Socket.IO message editors share: one write per change of the composed
// message, its text view, the footer (a caption, Beautify, the message's problem line and the
// send button), a shown problem cleared by any change of the message, and the width class the
// composer sets through the "narrow" property. The kinds build their own rows around these and
// keep their texts in their own translation contexts.
#include <KelvorTrevix/ui/foundation/ViewContext.h>
#include <TrevixKit/model/Connection.h>

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace KelvorTrevix {
class ConnectionTab;
}

namespace KelvorTrevix::ui {

class CodeTextView;

class ProtocolMessageEditor : public QWidget {
    Q_OBJECT

public:
    // The footer's texts, translated in the kind's context, and the send button's tooltip.
    struct FooterTexts {
        QString beautify;
        QString beautifyHelp;
        QString send;
        std::function<std::string(bool open)> sendHelp;
    };

    QPushButton* beautifyButton() const { return m_beautify; }
    QLabel* problemLabel() const { return m_problem; }

protected:
    // Makes no widget: the kind makes them in its own order, which is the tab order.
    ProtocolMessageEditor(ViewContext&, std::shared_ptr<ConnectionTab>, QWidget* parent);

    // Writes the composed message, once, and only when `change` changed it.
    void editMessage(const std::function<void(TrevixKit::ConnectionMessage&)>& change);

    // Makes the text view (editable, wrapping), which hands every edit to `written`; the
    // kind puts it in its card.
    CodeTextView* makeTextView(std::function<void(const std::string&)> written);
    // Makes the footer row: the caption line named `captionIdentifier`, Beautify, which runs
    // `beautify`, the problem line and the send button.
    QHBoxLayout* makeFooter(const QString& captionIdentifier, FooterTexts, std::function<void()> beautify);
    // Clears a shown problem at every change of the composed message and keeps the send
    // state current. Call once the widgets are made.
    void followMessage();

    // Shows `text` coloured for `format`, with `placeholder` while it is empty; text equal to
    // the shown one is not put back, so the caret stays. Beautify shows when `json`, enabled
    // when the text parses.
    void showMessageText(const std::string& text, TrevixKit::ConnectionMessage::Format format, const std::string& placeholder, bool json);
    // The send button's state and tooltip and the message's problem line.
    void refreshSendState();

    bool event(QEvent*) override;
    // The composer changed the width class (m_narrow).
    virtual void narrowChanged() = 0;

    // Made by makeTextView and makeFooter.
    CodeTextView* m_text = nullptr;
    QLabel* m_caption = nullptr;
    QPushButton* m_beautify = nullptr;
    QLabel* m_problem = nullptr;
    QPushButton* m_send = nullptr;

    ViewContext& m_context;
    std::weak_ptr<ConnectionTab> m_tab;
    bool m_narrow = false;

private:
    std::function<std::string(bool open)> m_sendHelp;
    std::optional<TrevixKit::ConnectionMessage> m_shownMessage;
    // The text Beautify was last tested on: the test runs once per change, not per refresh.
    std::optional<std::string> m_testedText;
};

} // namespace KelvorTrevix::ui
