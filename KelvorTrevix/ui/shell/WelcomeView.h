#pragma once
// The detail area of a window without tabs: the mark, a heading, a line of guidance and the
// first steps (a new request, a new collection, an import).
#include <QWidget>

class QPushButton;

namespace KelvorTrevix {
class AppModel;
}

namespace KelvorTrevix::ui {

class WelcomeView : public QWidget {
public:
    explicit WelcomeView(AppModel&, QWidget* parent = nullptr);

    QPushButton* newRequestButton() const { return m_newRequest; }

protected:
    void changeEvent(QEvent*) override;

private:
    void tintNewRequestSymbol();

    QPushButton* m_newRequest = nullptr;
};

} // namespace KelvorTrevix::ui
