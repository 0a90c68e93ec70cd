#pragma once
// The response pane of a request tab: the section bar with the metrics of a received
// response, and below it what the tab's state shows. The pane keeps nothing of its own: it
// rebuilds its content from the tab whenever what that content shows has changed.
#include <KelvorTrevix/ui/shared/SurfaceWidget.h>

#include <TrevixKit/execution/HTTPResponse.h>

#include <QFrame>

#include <memory>
#include <optional>
#include <string>

class QToolButton;
class QVBoxLayout;
class QHBoxLayout;
class QLabel;

namespace KelvorTrevix {
class RequestTab;
}

namespace KelvorTrevix::ui {

struct ViewContext;
class SectionTabBar;

class ResponseView : public SurfaceWidget {
public:
    ResponseView(ViewContext& context, std::shared_ptr<RequestTab> tab, QWidget* parent = nullptr);

    // The failure view's retry: the request's own certificate checks off, then a new send.
    void retryWithoutSSLVerification();

    SectionTabBar* sectionBar() const { return m_bar; }
    QWidget* metrics() const { return m_metrics; }
    QWidget* content() const { return m_content; }

private:
    void render();
    QWidget* buildContent();
    QWidget* buildSending();
    QWidget* buildFailure(const std::string& message);

    ViewContext& m_context;
    std::shared_ptr<RequestTab> m_tab;
    std::shared_ptr<const TrevixKit::HTTPResponse> m_response;   // the tab's response, shared, never copied
    SectionTabBar* m_bar;
    QHBoxLayout* m_header;
    QVBoxLayout* m_body;
    QWidget* m_metrics = nullptr;
    QWidget* m_content = nullptr;
    // What the shown content and metrics were built from.
    unsigned m_stateGeneration = 0;
    std::optional<std::string> m_contentKey;
    unsigned m_metricsGeneration = ~0u;
};

// The summary of a received response: the status chip, the time and the size, the last two
// opening their popovers.
class ResponseMetrics : public QWidget {
public:
    explicit ResponseMetrics(const TrevixKit::HTTPResponse& response, QWidget* parent = nullptr);

    QLabel* statusChip() const { return m_status; }
    QToolButton* timeButton() const { return m_time; }
    QToolButton* sizeButton() const { return m_size; }
    // The open popovers, none when closed.
    QWidget* timingPopover() const { return m_timingPopover; }
    QWidget* sizePopover() const { return m_sizePopover; }
    void showTiming();
    void showSize();

private:
    TrevixKit::HTTPResponse m_response;   // without its body, which the metrics only count
    std::vector<std::pair<std::string, std::string>> m_sizeRows;
    QLabel* m_status;
    QToolButton* m_time;
    QToolButton* m_size;
    QWidget* m_timingPopover = nullptr;
    QWidget* m_sizePopover = nullptr;
};

// Where the time of a response went, phase by phase, on one scale: the whole duration.
class TimingPopover : public QFrame {
public:
    explicit TimingPopover(const TrevixKit::HTTPResponse& response, QWidget* parent = nullptr);
};

} // namespace KelvorTrevix::ui
