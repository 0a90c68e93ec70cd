#pragma once
// The Headers, Cookies and Test Results sections of a received response. Lists are item
// models over the client's lists, shown as they are: rows keyed by position, never sorted,
// merged or split.
#include <KelvorTrevix/model/request/ResponsePaneText.h>

#include <TrevixKit/execution/HTTPResponse.h>
#include <TrevixKit/execution/ScriptOutput.h>

#include <QTableView>
#include <KelvorTrevix/ui/foundation/PlainToolTip.h>
#include <QWidget>

class QAbstractButton;
class QListView;
class QStandardItemModel;

namespace KelvorTrevix::ui {


// Two columns, "Key" and "Value", one row per entry of the list in its order; the values wrap.
// Selected cells copy as "name: value" lines.
class HeaderTable : public QTableView {
public:
    explicit HeaderTable(std::vector<TrevixKit::HTTPHeader> headers, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent*) override;
    void resizeEvent(QResizeEvent*) override;
};

// The response's headers, and below them the request's headers as sent, folded at first.
class HeadersPane : public QWidget {
public:
    explicit HeadersPane(const TrevixKit::HTTPResponse& response, QWidget* parent = nullptr);

    HeaderTable* responseTable() const { return m_received; }
    HeaderTable* sentTable() const { return m_sent; }
    QAbstractButton* sentToggle() const { return m_toggle; }

private:
    HeaderTable* m_received;
    HeaderTable* m_sent;
    QAbstractButton* m_toggle;
};

// The cookies the response set, or a note when it set none.
class CookiesTable : public QWidget {
public:
    explicit CookiesTable(std::vector<TrevixKit::CookieInfo> cookies, QWidget* parent = nullptr);
    QTableView* table() const { return m_table; }

private:
    QTableView* m_table = nullptr;
};

// What the scripts reported: their errors in red, then the test results under a filter.
class TestResultsView : public QWidget {
public:
    TestResultsView(std::vector<TrevixKit::TestResult> tests, std::vector<std::string> errors, QString emptyMessage,
                    QWidget* parent = nullptr);

    ResponsePaneText::TestFilter filter() const { return m_filter; }
    void setFilter(ResponsePaneText::TestFilter);
    QListView* list() const { return m_list; }   // none when empty
    QAbstractButton* filterButton(ResponsePaneText::TestFilter) const;

    // The roles of the list's rows.
    enum Role { kindRole = Qt::UserRole + 1, badgeRole, badgeShadeRole, messageRole, numberRole };
    enum RowKind { errorRow, sectionRow, resultRow };

private:
    void fill();

    std::vector<TrevixKit::TestResult> m_tests;
    std::vector<std::string> m_errors;
    ResponsePaneText::TestFilter m_filter = ResponsePaneText::TestFilter::all;
    QListView* m_list = nullptr;
    QStandardItemModel* m_model = nullptr;
    std::vector<QAbstractButton*> m_filterButtons;
};

} // namespace KelvorTrevix::ui
