#pragma once
// The strip of open tabs above the detail page: one button per tab (mark, title, unsaved dot,
// close button), then the new-tab button. Rebuilt whenever the tabs, the selection or what a
// label reads changes.
#include <KelvorTrevix/model/shell/ShellTexts.h>

#include <boost/signals2/connection.hpp>

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QHBoxLayout;
class QScrollArea;
class QToolButton;

namespace KelvorTrevix::ui {

class TabButton : public QWidget {
public:
    TabButton(AppModel&, const Tab&, const TabLabel&, bool selected, QWidget* parent);

    const std::string& tabID() const { return m_id; }
    bool isSelected() const { return m_selected; }
    QToolButton* closeButton() const { return m_close; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void contextMenuEvent(QContextMenuEvent*) override;

private:
    void showHover();

    AppModel& m_model;
    Tab m_tab;
    std::string m_id;
    bool m_selected;
    bool m_unsaved;
    bool m_hovering = false;
    QWidget* m_dot = nullptr;
    QToolButton* m_close;
};

class TabStrip : public QWidget {
public:
    explicit TabStrip(AppModel&, QWidget* parent = nullptr);

    // The buttons in strip order.
    std::vector<TabButton*> buttons() const;
    QToolButton* newTabButton() const { return m_newTab; }
    QScrollArea* scrollArea() const { return m_scroll; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void rebuildLater();
    void rebuild();
    bool selectedIsInSight() const;
    void bringSelectedIntoView();

    AppModel& m_model;
    QScrollArea* m_scroll;
    QWidget* m_row = nullptr;
    QToolButton* m_newTab;
    bool m_queued = false;
    // The selection the row was last brought to.
    std::optional<std::string> m_shownSelection;
    std::vector<boost::signals2::scoped_connection> m_tabConnections;
};

} // namespace KelvorTrevix::ui
