#pragma once
#include <KelvorTrevix/ui/foundation/ConnectionPaneSlots.h>
// The message log pane of a connection tab: a header that fits its width (title, count,
// gRPC tests button, kind filter, MQTT topic filter, search, clear), the banner of a reconnect
// or an ending, the rows newest first (or the empty state, or a gRPC stream's test results),
// and a footer. Everything it shows or changes lives in the tab and its session.
#include <KelvorTrevix/model/connection/ConnectionLogTexts.h>
#include <KelvorTrevix/ui/foundation/ViewContext.h>
#include <KelvorTrevix/ui/shared/SurfaceWidget.h>

#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace KelvorTrevix {
class ConnectionTab;
}

namespace KelvorTrevix::ui {

class ConnectionBanner;
class ConnectionLogList;
class ConnectionLogModel;
class EmptyNote;
class SegmentedOrMenu;
class TestResultsView;

class ConnectionLogView : public SurfaceWidget {
    Q_OBJECT

public:
    ConnectionLogView(ViewContext&, std::shared_ptr<ConnectionTab>, QWidget* parent = nullptr);

    // The slot the MQTT area may fill with its topic filter picker; the picker reads the
    // dynamic property "compact" (bool), set here as the header narrows.
    static constexpr const char* topicFilterSlot = ConnectionPaneSlots::logTopicFilter;

    LogHeadFit headFit() const { return m_fit; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* countLabel() const { return m_count; }
    SegmentedOrMenu* kindFilter() const { return m_filter; }
    QWidget* topicFilter() const { return m_topic; }   // MQTT only, when filled
    QLineEdit* searchField() const { return m_search; }
    QToolButton* clearButton() const { return m_clear; }
    QPushButton* testsButton() const { return m_tests; }   // gRPC only
    ConnectionBanner* banner() const { return m_banner; }  // none while there is none
    ConnectionLogList* list() const { return m_list; }
    ConnectionLogModel* logModel() const { return m_model; }
    EmptyNote* emptyNote() const { return m_empty; }
    QLabel* nothingMatchesLabel() const { return m_nothing; }
    QPushButton* showAllButton() const { return m_showAll; }
    TestResultsView* testResults() const { return m_results; }   // while a gRPC tab shows its tests
    QWidget* currentContent() const;

    void toggle(std::int64_t id);
    void clear();
    void showAll();
    void toggleTests();

protected:
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent*) override;

private:
    QWidget* makeHeader();
    QWidget* makeFooter();
    void fitHeader();
    void refreshCount();
    void refreshBanner();
    void refreshContent();
    void refreshTests();
    void refreshEmpty();

    ViewContext& m_context;
    std::weak_ptr<ConnectionTab> m_tab;
    TrevixKit::ConnectionKind m_kind;
    LogHeadFit m_fit = LogHeadFit::full;

    QWidget* m_header = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_tests = nullptr;
    SegmentedOrMenu* m_filter = nullptr;
    QWidget* m_topic = nullptr;
    QLineEdit* m_search = nullptr;
    QToolButton* m_clear = nullptr;
    QVBoxLayout* m_bannerHolder = nullptr;
    ConnectionBanner* m_banner = nullptr;
    QStackedWidget* m_content = nullptr;
    ConnectionLogModel* m_model = nullptr;
    ConnectionLogList* m_list = nullptr;
    EmptyNote* m_empty = nullptr;
    QWidget* m_nothingPage = nullptr;
    QLabel* m_nothing = nullptr;
    QPushButton* m_showAll = nullptr;
    TestResultsView* m_results = nullptr;
    QLabel* m_footer = nullptr;
    std::vector<QWidget*> m_dividers;
};

} // namespace KelvorTrevix::ui
