#pragma once
// The detail column of the main window: the welcome view while no tab is open, else the tab
// strip over the selected tab's page. Pages come from the areas by tab kind and are kept while
// their tab stays open, so a page keeps its scroll and editing state across selections.
#include <QPointer>
#include <QWidget>

#include <deque>
#include <map>
#include <string>

class QStackedWidget;
class QTimer;

namespace KelvorTrevix::ui {

struct ViewContext;
class TabStrip;
class WelcomeView;

class DetailArea : public QWidget {
public:
    DetailArea(ViewContext&, QWidget* parent = nullptr);

    bool showsWelcome() const;
    TabStrip* strip() const { return m_strip; }
    WelcomeView* welcome() const { return m_welcome; }
    // The page of an open tab; null when none was built.
    QWidget* page(const std::string& tabID) const;

private:
    void refresh();
    void retire(QWidget* page);

    ViewContext& m_context;
    QStackedWidget* m_stack;
    WelcomeView* m_welcome;
    QWidget* m_tabs;
    TabStrip* m_strip;
    QStackedWidget* m_pages;
    std::map<std::string, QWidget*> m_built;
    // Pages of closed tabs, freed one per turn of the loop: a request's page takes the window
    // several milliseconds to free, and a space switch closes every tab at once.
    std::deque<QPointer<QWidget>> m_retiring;
    QTimer* m_retire;
};

} // namespace KelvorTrevix::ui
