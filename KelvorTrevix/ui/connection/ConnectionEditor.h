#pragma once
// The editor of one open connection tab: the header (place, name, unsaved mark, Save, code),
// the address bar (kind, address, status line, one action button), the section tabs of the
// kind and the chosen section, and below a split the message log (or a unary call's
// response). It keeps no state but its width class; everything else lives in the tab.
#include <KelvorTrevix/model/connection/ConnectionSection.h>
#include <KelvorTrevix/ui/foundation/ViewContext.h>

#include <QWidget>

#include <cstdint>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QToolButton;
class QVBoxLayout;

namespace KelvorTrevix {
class ConnectionTab;
}

namespace KelvorTrevix::ui {

class ConnectionStatusView;
class SectionTabBar;
class VariableTextField;

class ConnectionEditor : public QWidget {
    Q_OBJECT

public:
    ConnectionEditor(ViewContext&, std::shared_ptr<ConnectionTab>, QWidget* parent = nullptr);

    const std::shared_ptr<ConnectionTab> tab() const { return m_tab.lock(); }
    bool isNarrow() const { return m_narrow; }

    QLabel* breadcrumb() const { return m_breadcrumb; }
    QLineEdit* nameField() const { return m_name; }
    QWidget* unsavedMark() const { return m_unsaved; }
    QPushButton* saveButton() const { return m_save; }
    QLabel* kindLabel() const { return m_kind; }
    VariableTextField* addressField() const { return m_address; }
    ConnectionStatusView* statusView() const { return m_status; }
    QPushButton* actionButton() const { return m_action; }
    SectionTabBar* sectionBar() const { return m_sections; }
    QWidget* sectionContent() const { return m_content; }
    QWidget* bottomPane() const { return m_bottom; }

    void save();
    void connectOrStop();

    // What the window must leave the editor: the two panes' least heights. A pane that needs
    // more (open MQTT 5 properties) takes it from the log where there is room, never by
    // holding the window taller.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    QWidget* makeHeader();
    QWidget* makeAddressBar();
    QWidget* makeSection(ConnectionSection);
    QWidget* makeParams();
    QWidget* makeHeaders();
    QWidget* makeAuth();
    void showSection();
    void showBottom();
    void refreshHeader();
    void refreshUnsaved();
    void refreshAddress();
    void refreshAction();

    ViewContext& m_context;
    std::weak_ptr<ConnectionTab> m_tab;
    bool m_narrow = false;
    int m_shownAction = -1;   // the action the button shows
    // The tab's count of writes beyond the message's text when the header and address were
    // last refreshed: a key in the message refreshes only the unsaved mark.
    std::uint64_t m_seenOtherWrites = 0;

    QLabel* m_breadcrumb = nullptr;
    QLineEdit* m_name = nullptr;
    QWidget* m_unsaved = nullptr;
    QPushButton* m_save = nullptr;
    QToolButton* m_code = nullptr;
    QLabel* m_kind = nullptr;
    VariableTextField* m_address = nullptr;
    ConnectionStatusView* m_status = nullptr;
    QPushButton* m_action = nullptr;
    SectionTabBar* m_sections = nullptr;
    QVBoxLayout* m_contentHolder = nullptr;
    QWidget* m_content = nullptr;
    std::optional<ConnectionSection> m_shownSection;
    QSplitter* m_split = nullptr;
    QWidget* m_bottom = nullptr;
    bool m_bottomIsResponse = false;
};

} // namespace KelvorTrevix::ui
