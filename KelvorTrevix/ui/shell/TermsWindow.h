#pragma once
// The terms of use window: the only window before the user accepts the terms. Accept needs
// both boxes; Quit, Escape and closing the window before acceptance end the application.
#include <QLabel>
#include <QWidget>

#include <functional>

class QCheckBox;
class QPushButton;

namespace KelvorTrevix {
class AppModel;
}

namespace KelvorTrevix::ui {

// A wrapping label that tells of a click (the text of a check box too long to stay on one line).
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    ClickLabel(const QString& text, QWidget* parent);
Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent*) override;
};

class TermsWindow : public QWidget {
public:
    struct Actions {
        std::function<void()> accepted;   // after the record is written: open the main window
        std::function<void()> quit;       // ask the application to quit
        std::function<void()> readTerms;  // the terms page of the web site
    };

    TermsWindow(AppModel&, Actions, QWidget* parent = nullptr);

    QCheckBox* acceptsBox() const { return m_accepts; }
    QCheckBox* approvesBox() const { return m_approves; }
    QPushButton* acceptButton() const { return m_accept; }
    QPushButton* quitButton() const { return m_quit; }

    // Records the acceptance, opens the main window and closes this one.
    void accept();

protected:
    void closeEvent(QCloseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    void update();

    AppModel& m_model;
    Actions m_actions;
    QCheckBox* m_accepts;
    QCheckBox* m_approves;
    QPushButton* m_accept;
    QPushButton* m_quit;
};

} // namespace KelvorTrevix::ui
