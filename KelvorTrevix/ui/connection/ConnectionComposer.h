#pragma once
// The message section of a connection editor: the composed message and its Send button, with
// the saved messages beside it (a list when wide, a menu when narrow) and the naming alert
// that saves and renames them. A WebSocket message is edited here; the other kinds host the
// message editor of their pane slot, with the "narrow" property set on it.
#include <KelvorTrevix/ui/foundation/ViewContext.h>

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QAbstractButton;
class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace KelvorTrevix {
class ConnectionTab;
}

namespace KelvorTrevix::ui {

class BeautifyCheck;
class CodeTextView;
class FormatPicker;

class ConnectionComposer : public QWidget {
    Q_OBJECT

public:
    ConnectionComposer(ViewContext&, std::shared_ptr<ConnectionTab>, QWidget* parent = nullptr);
    ~ConnectionComposer() override;

    bool isNarrow() const { return m_narrow; }

    // The saved messages' operations.
    void putInEditor(std::size_t index);
    void saveCurrent();
    void rename(std::size_t index);
    void deleteMessage(std::size_t index);

    FormatPicker* formatPicker() const { return m_format; }
    CodeTextView* textView() const { return m_text; }
    QLabel* sizeLabel() const { return m_size; }
    QLabel* problemLabel() const { return m_problem; }
    QPushButton* sendButton() const { return m_send; }
    QPushButton* beautifyButton() const { return m_beautify; }
    BeautifyCheck* beautifyCheck() const { return m_check; }
    QComboBox* encodingPicker() const { return m_encoding; }
    QWidget* savedList() const { return m_savedList; }
    QToolButton* savedMenu() const { return m_savedMenu; }
    QDialog* namingAlert() const { return m_alert.data(); }
    // The row buttons of the saved list, in list order.
    std::vector<QAbstractButton*> savedRows() const;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    struct Naming {
        std::optional<std::size_t> index;
        std::string name;
    };

    QWidget* makeWebSocketEditor();
    QWidget* makeSavedList();
    void setNarrow(bool);
    void refresh();
    // After a key of this composer's own, which changed the message's text alone.
    void followKey();
    void refreshSaved();
    void refreshSendState();
    void openNaming(Naming);
    void rowMenu(std::size_t index, const QPoint& at);

    ViewContext& m_context;
    std::weak_ptr<ConnectionTab> m_tab;
    bool m_narrow = false;
    QBoxLayout* m_arrangement = nullptr;
    QWidget* m_savedList = nullptr;
    QVBoxLayout* m_savedRows = nullptr;
    QToolButton* m_savedMenu = nullptr;
    QWidget* m_hosted = nullptr;   // the other kinds' message editor

    FormatPicker* m_format = nullptr;
    QComboBox* m_encoding = nullptr;
    QPushButton* m_beautify = nullptr;
    CodeTextView* m_text = nullptr;
    QLabel* m_size = nullptr;
    QLabel* m_problem = nullptr;
    QPushButton* m_send = nullptr;

    std::optional<Naming> m_naming;
    // On the main window, not in this widget: it closes with the composer (see the destructor).
    QPointer<QDialog> m_alert;
    // What the size line and the Beautify test were last asked for: the format, the encoding
    // and the collection; a text change is told by the key or by the text shown.
    std::string m_lastSizeKey;
    bool m_sized = false;
    bool m_typed = false;   // a key changed the text since the last refresh
    // The connection's write count after this composer's last key, and the count of its other
    // writes at the last refresh.
    std::uint64_t m_keyWrite = 0;
    std::uint64_t m_seenOtherWrites = 0;
    // The connection's write count when the text shown was last the model's: while it holds, a
    // key reaches the model as its edit alone.
    std::optional<std::uint64_t> m_textInStep;
    BeautifyCheck* m_check = nullptr;
    QTimer* m_sizeTimer = nullptr;
    void updateSize();
};

} // namespace KelvorTrevix::ui
