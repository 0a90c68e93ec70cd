#include <KelvorTrevix/ui/shell/WelcomeView.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/shell/ShellTexts.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/shared/AppMark.h>
#include <KelvorTrevix/ui/shared/ShellStyle.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <design/KelvorTheme.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace KelvorTrevix::ui {

namespace {

// A wrapped text of a fixed width whose height is that of its lines at that width: asked for
// its height at the column's width (wider than its own), a plain label answered with fewer
// lines, so with the desktop's larger font or a longer language its first and last were cut.
class WrappedLines final : public QLabel {
public:
    using QLabel::QLabel;
    bool hasHeightForWidth() const override { return false; }
    QSize sizeHint() const override { return {width(), heightForWidth(width())}; }
    QSize minimumSizeHint() const override { return sizeHint(); }
};

} // namespace

// The "+" on the accent fill takes the label's on-accent colour: the icon table draws symbols in
// the window's text colour, which the fill would swallow.
void WelcomeView::tintNewRequestSymbol()
{
    const QPalette surroundings = palette();
    const QColor onAccent = themeColor(KelvorDesign::KelvorTheme::onAccent, surroundings);
    QPixmap symbol = Icons::icon("plus").pixmap(m_newRequest->iconSize(), devicePixelRatioF());
    QPainter painter(&symbol);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(symbol.rect(), onAccent);
    painter.end();
    m_newRequest->setIcon(QIcon(symbol));
}

void WelcomeView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_newRequest)
        tintNewRequestSymbol();
}

WelcomeView::WelcomeView(AppModel& model, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("welcome"));
    const WelcomeTexts texts = welcomeTexts();
    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);
    auto* column = new QVBoxLayout;
    column->setSpacing(18);
    auto* mark = new AppMark(44, true, this);
    column->addWidget(mark, 0, Qt::AlignHCenter);
    auto* heading = new QLabel(QString::fromStdString(texts.heading), this);
    heading->setObjectName(QStringLiteral("welcome.heading"));
    heading->setFont(systemFont(20, QFont::DemiBold));
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading, 0, Qt::AlignHCenter);
    auto* guidance = new WrappedLines(QString::fromStdString(texts.guidance), this);
    guidance->setObjectName(QStringLiteral("welcome.guidance"));
    guidance->setWordWrap(true);
    guidance->setAlignment(Qt::AlignCenter);
    guidance->setFixedWidth(420);
    QPalette secondary = guidance->palette();
    secondary.setColor(QPalette::WindowText, shadeColor(KelvorDesign::Shade::secondary, palette()));
    guidance->setPalette(secondary);
    column->addWidget(guidance, 0, Qt::AlignHCenter);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    const auto button = [this, buttons](const std::string& title, const char* symbol, const char* name) {
        auto* made = new QPushButton(Icons::icon(symbol), QString::fromStdString(title), this);
        made->setObjectName(QString::fromLatin1(name));
        made->setMinimumHeight(32);
        made->setIconSize(QSize(16, 16));
        buttons->addWidget(made);
        return made;
    };
    m_newRequest = button(texts.newRequest, "plus", "welcome.newRequest");
    makeProminent(m_newRequest);
    tintNewRequestSymbol();
    auto* newCollection = button(texts.newCollection, "square.stack.3d.up", "welcome.newCollection");
    auto* import = button(texts.importButton, "square.and.arrow.down.on.square", "welcome.import");
    column->addLayout(buttons);
    outer->addLayout(column);
    outer->setAlignment(column, Qt::AlignHCenter);
    outer->addStretch(1);

    connect(m_newRequest, &QPushButton::clicked, this, [&model] { openNewRequestTab(model); });
    connect(newCollection, &QPushButton::clicked, this,
            [&model, name = texts.newCollection] { model.newCollection(name); });
    connect(import, &QPushButton::clicked, this, [&model] { model.showsImport.set(true); });
}

} // namespace KelvorTrevix::ui
