#pragma once
// The code inspector beside the detail area: the selected request's or connection's code for
// the remembered target, with secrets masked; Copy copies the real code. Shown while
// AppModel::showsCode is on and a request or connection tab is selected. The code is made at
// most once per event-loop turn, and only while the panel is on screen.
#include <KelvorTrevix/model/shell/CodePanel.h>

#include <boost/signals2/connection.hpp>

#include <QWidget>

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QToolButton;

namespace KelvorTrevix {
class AppModel;
}

namespace KelvorTrevix::ui {

class CodeTextView;
struct ViewContext;

class CodeSnippetView : public QWidget {
public:
    explicit CodeSnippetView(AppModel&, QWidget* parent = nullptr);
    ~CodeSnippetView() override;

    QComboBox* picker() const { return m_picker; }
    CodeTextView* codeView() const { return m_code; }
    QToolButton* copyButton() const { return m_copy; }
    const CodePanel::Shown& shown() const { return m_shown; }
    // How many times the code was made (tests: once per turn, never while hidden).
    int made() const { return m_made; }

    QSize sizeHint() const override { return {380, 600}; }

protected:
    void showEvent(QShowEvent*) override;

private:
    void watchSelectedTab();
    void changed();
    void refresh();

    AppModel& m_model;
    QComboBox* m_picker;
    QLabel* m_note = nullptr;
    CodeTextView* m_code;
    QToolButton* m_copy;
    CodePanel::Shown m_shown;
    std::string m_shownText;
    bool m_stale = true;
    bool m_queued = false;
    int m_made = 0;
    std::vector<boost::signals2::scoped_connection> m_tabWatch;
};

// The inspector column of the main window: the code panel while the model asks for it and a
// request or connection tab is selected; hidden otherwise.
QWidget* makeCodeInspector(ViewContext&, QWidget* parent);

} // namespace KelvorTrevix::ui
