#pragma once
// The left column of the main window: the space menu, the section buttons (with the count of
// changes not committed), the new-files notice, the filter field, the chosen section's content
// and the product's mark at the bottom. Sections are the registered sidebar sections; the
// filter text goes to each section that has a `setFilter(QString)` slot.
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/ui/foundation/ViewContext.h>

#include <QWidget>

#include <map>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;

namespace KelvorTrevix {
class GitModel;
}

namespace KelvorTrevix::ui {

class CountBadge;

class SidebarView : public QWidget {
    Q_OBJECT
public:
    SidebarView(ViewContext& context, QWidget* parent = nullptr);

    QLineEdit* filterField() const { return m_filter; }
    QToolButton* spaceButton() const { return m_spaceButton; }
    QToolButton* sectionButton(SidebarSection section) const;
    // The content shown for a section, built on first use.
    QWidget* section(SidebarSection section);
    QWidget* newFilesNotice() const { return m_notice; }
    // The space menu as the button would show it.
    QMenu* spaceMenu(QWidget* parent);

    // Which sections have buttons: the changes section only while the space has git.
    std::vector<SidebarSection> visibleSections() const;

protected:
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject*, QEvent*) override;

private:
    std::shared_ptr<GitModel> gitModel() const;
    void refreshSpace();
    void refreshButtons();
    void refreshNotice();
    void showSection();
    void placeBadge();
    void followGit();

    ViewContext& m_context;
    AppModel& m_model;
    QToolButton* m_spaceButton;
    QWidget* m_buttonRow;
    QHBoxLayout* m_buttons;
    std::map<SidebarSection, QToolButton*> m_sectionButtons;
    CountBadge* m_badge;
    QWidget* m_notice;
    QLabel* m_noticeText;
    QLineEdit* m_filter;
    QStackedWidget* m_stack;
    std::map<SidebarSection, QWidget*> m_sections;
    std::shared_ptr<GitModel> m_watchedGit;
    QObject* m_gitWatch = nullptr;
    bool m_hadGit = false;
};

} // namespace KelvorTrevix::ui
