#pragma once
#include <design/Shade.h>

#include <QWidget>

#include <optional>
#include <string>

namespace KelvorTrevix::ui {

// A symbol image (a name of the icon table) at a size in logical pixels, drawn in a shade
// resolved at paint time, or in the icon's own palette tint when no shade is given.
class SymbolView : public QWidget {
public:
    SymbolView(std::string symbol, int size, std::optional<KelvorDesign::Shade> shade = std::nullopt, QWidget* parent = nullptr);

    const std::string& symbol() const { return m_symbol; }
    void setSymbol(std::string symbol);
    void setShade(std::optional<KelvorDesign::Shade> shade);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::string m_symbol;
    int m_size;
    std::optional<KelvorDesign::Shade> m_shade;
};

} // namespace KelvorTrevix::ui
