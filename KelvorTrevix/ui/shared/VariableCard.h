#pragma once
#include <KelvorTrevix/model/request/VariableCard.h>

#include <QFrame>

class QLabel;

namespace KelvorTrevix::ui {

// The card under a {{name}} reference: the name, the badge of where its value comes from and
// the value (masked for a secret, explained for a generated one, a red hint when undefined).
// A snapshot of the card it was made with; 220 to 380 wide, the height of its content.
class VariableCard : public QFrame {
public:
    explicit VariableCard(const KelvorTrevix::VariableCard& card, QWidget* parent = nullptr);

    const KelvorTrevix::VariableCard& card() const { return m_card; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* sourceBadge() const { return m_source; }   // none without a source
    QLabel* detailLabel() const { return m_detail; }
    QLabel* maskLabel() const { return m_mask; }       // secrets only

    static constexpr int minimumCardWidth = 220;
    static constexpr int maximumCardWidth = 380;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    KelvorTrevix::VariableCard m_card;
    QLabel* m_name;
    QLabel* m_source = nullptr;
    QLabel* m_detail = nullptr;
    QLabel* m_mask = nullptr;
};

} // namespace KelvorTrevix::ui
