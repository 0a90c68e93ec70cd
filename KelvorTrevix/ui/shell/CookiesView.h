#pragma once
// The Cookies sheet: the HTTP client's cookies, domain by domain, each with its trash button,
// and Delete All. The jar tells nobody of changes, so the sheet reads it when it opens and
// after each of its own deletions. Shown while AppModel::showsCookies is on.
#include <KelvorTrevix/ui/shell/ShellSheetFrame.h>
#include <TrevixKit/execution/CookieInfo.h>

#include <vector>

class QPushButton;
class QStackedWidget;
class QStandardItemModel;
class QTableView;

namespace KelvorTrevix {
class AppModel;
}

namespace KelvorTrevix::ui {

class EmptyNote;

class CookiesView : public ShellSheetFrame {
public:
    static constexpr int trashColumn = 4;

    CookiesView(AppModel&, QWidget* window);

    const std::vector<TrevixKit::CookieInfo>& cookies() const { return m_cookies; }
    QTableView* table() const { return m_table; }
    EmptyNote* emptyNote() const { return m_empty; }
    QPushButton* deleteAllButton() const { return m_deleteAll; }
    QPushButton* doneButton() const { return m_done; }
    // The trash button of a row.
    void deleteRow(int row);

protected:
    void changeEvent(QEvent* event) override;

private:
    void reload();
    void applyShades();

    AppModel& m_model;
    std::vector<TrevixKit::CookieInfo> m_cookies;
    QStackedWidget* m_stack;
    EmptyNote* m_empty;
    QTableView* m_table;
    QStandardItemModel* m_items;
    QPushButton* m_deleteAll = nullptr;
    QPushButton* m_done;
};

} // namespace KelvorTrevix::ui
