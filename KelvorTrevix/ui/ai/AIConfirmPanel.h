#pragma once
// The confirm panel: a small floating window over every application that shows an AI app's
// send waiting for the user's OK and passes the chosen answer back to the question.
#include <KelvorTrevix/model/ai/AIQuestion.h>

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QTimer;

namespace KelvorTrevix {
class AppModel;
}

namespace KelvorTrevix::ui {

// The panel's content ("ai.confirm"): exactly 460 wide, as tall as it needs. It observes the
// question's deadline and redraws the countdown every second from the executor's clock.
// Its buttons only answer the question. GUI thread.
class AIConfirmView : public QWidget {
public:
    static constexpr int panelWidth = 460;

    AIConfirmView(std::shared_ptr<AIQuestion> question, const KelvorPlatform::Executor& clock, QWidget* parent = nullptr);

    const std::shared_ptr<AIQuestion>& question() const { return m_question; }
    QLabel* countdown() const { return m_countdown; }
    // Redraws the countdown now (the timer does it every second).
    void updateCountdown();
    // Ends the redraws for good (the panel is closing).
    void stopCountdown();

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent*) override;

private:
    void applyColours();

    std::shared_ptr<AIQuestion> m_question;
    const KelvorPlatform::Executor& m_clock;
    QLabel* m_countdown = nullptr;
    QWidget* m_environment = nullptr;
    QTimer* m_tick = nullptr;
    bool m_stopped = false;
};

// The link's presenter: at most one panel, a new one for each question shown. On X11 it is on
// every workspace; it shows without taking the focus from the user's application, and a press
// on it makes it active so that Return (Send) and Escape (Don’t Send) reach it.
class AIConfirmPanel final : public AIQuestionPresenter {
public:
    explicit AIConfirmPanel(const KelvorPlatform::Executor& clock);
    ~AIConfirmPanel() override;

    void show(const std::shared_ptr<AIQuestion>&) override;
    void close(const AIQuestion*) override;

    // The window on screen and the id of its question; null and none when nothing is shown.
    QWidget* window() const { return m_window; }
    std::optional<KelvorPlatform::UUID> showing() const { return m_showing; }

private:
    const KelvorPlatform::Executor& m_clock;
    QPointer<QWidget> m_window;
    std::optional<KelvorPlatform::UUID> m_showing;
};

// Makes the confirm panel the model's AIQuestionPresenter (AppModel::aiPresenter); the shell
// calls it once the model exists. GUI thread.
std::shared_ptr<AIConfirmPanel> installAIConfirmPanel(AppModel&);

} // namespace KelvorTrevix::ui
