/*
 * Puts the terms before the user and reports the outcome through the callbacks in Actions. Both
 * check boxes feed update(), which enables the accept button; the button and the Return key both
 * lead to accept(), which records the acceptance, calls back and closes the window. Closing it
 * while the terms are not accepted counts as quitting, so the order inside accept() matters. Each
 * callback may be left empty and is checked before it is called, since calling an empty
 * std::function throws.
 */
#include <KelvorTrevix/ui/shell/TermsWindow.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/app/FrontWindow.h>
#include <KelvorTrevix/model/app/TermsAcceptance.h>
#include <KelvorTrevix/model/shell/ShellTexts.h>
#include <KelvorTrevix/ui/shared/AppMark.h>
#include <KelvorTrevix/ui/shared/PlainLabel.h>
#include <KelvorTrevix/ui/shared/ShellStyle.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <design/KelvorTheme.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace KelvorTrevix::ui {
namespace {

void useSecondary(QLabel* label)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, shadeColor(KelvorDesign::Shade::secondary, palette));
    label->setPalette(palette);
}

// The clause box: a faint rounded card with a thin outline.
class ClauseBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The half-pixel inset puts the middle of the 1-wide outline on pixel centres, so the stroke
    // is not cut off at the widget's edge. A box 100 wide gets its outline from 0.5 to 99.5.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::Base);
        fill.setAlphaF(0.55);
        QColor line = separatorColor(palette());
        // Scales the separator's own alpha instead of replacing it, so a separator that is already
        // faint gets fainter still: 0.5 becomes 0.3.
        line.setAlphaF(line.alphaF() * 0.6);
        painter.setPen(QPen(line, 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

} // namespace

ClickLabel::ClickLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

// The button has to be let go inside the label: a release after dragging off it does nothing.
void ClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // A click on the approval's text ticks its box, as a check box's own text would.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

// CustomizeWindowHint turns off the default window decorations, leaving just the title and the
// close button named here. The close button leads to closeEvent().
TermsWindow::TermsWindow(AppModel& model, Actions actions, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , m_model(model)
    , m_actions(std::move(actions))
{
    const TermsTexts texts = termsTexts();
    setObjectName(QString::fromLatin1(termsWindowID.data(), termsWindowID.size()));
    setWindowTitle(QString::fromStdString(texts.windowTitle));
    setWindowIcon(appIcon());
    setAutoFillBackground(true);
    QPalette surface = palette();
    surface.setColor(QPalette::Window, themeColor(KelvorDesign::KelvorTheme::surface, palette()));
    setPalette(surface);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(20);
    // The window keeps to the size its contents ask for and can't be resized by hand. The fixed
    // widths set near the end of the constructor therefore decide how wide it is.
    column->setSizeConstraint(QLayout::SetFixedSize);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new AppMark(56, false, this));
    auto* name = plainLabel(QStringLiteral("KelvorTrevix"), this);
    name->setFont(headlineFont());
    header->addWidget(name);
    header->addStretch(1);
    column->addLayout(header);

    auto* introduction = new QVBoxLayout;
    introduction->setSpacing(6);
    auto* heading = plainLabel(QString::fromStdString(texts.heading), this);
    heading->setWordWrap(true);
    heading->setObjectName(QStringLiteral("terms.heading"));
    heading->setFont(systemFont(22, QFont::DemiBold));
    introduction->addWidget(heading);
    auto* intro = plainLabel(QString::fromStdString(texts.introduction), this);
    intro->setWordWrap(true);
    useSecondary(intro);
    introduction->addWidget(intro);
    auto* read = new QPushButton(QString::fromStdString(texts.readTerms), this);
    read->setObjectName(QStringLiteral("terms.read"));
    read->setFlat(true);
    read->setCursor(Qt::PointingHandCursor);
    read->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; text-align: left; color: palette(link); }"
                                       "QPushButton:hover { text-decoration: underline; }"));
    connect(read, &QPushButton::clicked, this, [this] {
        if (m_actions.readTerms)
            m_actions.readTerms();
    });
    introduction->addWidget(read, 0, Qt::AlignLeft);
    column->addLayout(introduction);

    auto* box = new ClauseBox(this);
    auto* clause = new QVBoxLayout(box);
    clause->setContentsMargins(16, 16, 16, 16);
    clause->setSpacing(8);
    auto* clauseHeading = plainLabel(QString::fromStdString(texts.clauseHeading), box);
    clauseHeading->setWordWrap(true);
    clauseHeading->setFont(systemFont(13, QFont::Medium));
    clause->addWidget(clauseHeading);
    auto* clauseText = plainLabel(QString::fromStdString(texts.clause), box);
    clauseText->setWordWrap(true);
    clauseText->setObjectName(QStringLiteral("terms.clause"));
    clauseText->setFont(calloutFont());
    useSecondary(clauseText);
    clause->addWidget(clauseText);
    column->addWidget(box);

    auto* boxes = new QVBoxLayout;
    boxes->setSpacing(10);
    m_accepts = new QCheckBox(QString::fromStdString(texts.acceptsTerms), this);
    m_accepts->setObjectName(QStringLiteral("terms.accepts"));
    boxes->addWidget(m_accepts);
    // A check box does not wrap its text: the long approval gets a label beside a bare box.
    auto* approveRow = new QHBoxLayout;
    approveRow->setSpacing(6);
    m_approves = new QCheckBox(this);
    m_approves->setObjectName(QStringLiteral("terms.approves"));
    // The box has no text of its own, so a screen reader needs the approval's text given to it
    // here.
    m_approves->setAccessibleName(QString::fromStdString(texts.approvesLiability));
    auto* approveText = new ClickLabel(QString::fromStdString(texts.approvesLiability), this);
    approveText->setBuddy(m_approves);
    approveRow->addWidget(m_approves, 0, Qt::AlignTop);
    approveRow->addWidget(approveText, 1);
    boxes->addLayout(approveRow);
    column->addLayout(boxes);
    approveText->setObjectName(QStringLiteral("terms.approvesText"));
    // Connected to toggle, so a second click on the text unticks the box again, and the box's
    // toggled signal still reaches update().
    connect(approveText, &ClickLabel::clicked, m_approves, &QCheckBox::toggle);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_quit = new QPushButton(QString::fromStdString(texts.quit), this);
    m_quit->setObjectName(QStringLiteral("terms.quit"));
    m_accept = new QPushButton(QString::fromStdString(texts.accept), this);
    m_accept->setObjectName(QStringLiteral("terms.accept"));
    // Qt acts on a default button only inside a QDialog, and this is a plain QWidget:
    // keyPressEvent() is what makes Return accept.
    m_accept->setDefault(true);
    makeProminent(m_accept);
    buttons->addWidget(m_quit);
    buttons->addWidget(m_accept);
    column->addLayout(buttons);

    // The content is exactly 560 wide; the labels wrap inside it.
    constexpr int width = 560 - 2 * 28;
    // These widths repeat the margins and spacing set above and have to change with them. The
    // inner width is 560 - 56 = 504; the clause text loses its box's two margins of 16, which
    // leaves 472; the approval's text loses the check box's width and the row's spacing of 6.
    intro->setFixedWidth(width);
    box->setFixedWidth(width);
    clauseText->setFixedWidth(width - 2 * 16);
    approveText->setFixedWidth(width - m_approves->sizeHint().width() - 6);

    connect(m_accepts, &QCheckBox::toggled, this, [this] { update(); });
    connect(m_approves, &QCheckBox::toggled, this, [this] { update(); });
    connect(m_accept, &QPushButton::clicked, this, [this] { accept(); });
    connect(m_quit, &QPushButton::clicked, this, [this] {
        if (m_actions.quit)
            m_actions.quit();
    });
    setTabOrder(read, m_accepts);
    setTabOrder(m_accepts, m_approves);
    setTabOrder(m_approves, m_quit);
    setTabOrder(m_quit, m_accept);
    // The first thing to do here is to tick the boxes.
    m_accepts->setFocus();
    // No box has been toggled yet, so the accept button's first state has to be set by hand.
    update();
}

// Hides QWidget::update() inside this class: a plain update() here sets the button's state and
// does not ask for a repaint.
void TermsWindow::update()
{
    m_accept->setEnabled(canAcceptTerms(m_accepts->isChecked(), m_approves->isChecked()));
}

void TermsWindow::accept()
{
    // Return calls this whatever the boxes say, so the button's state is checked here too.
    if (!m_accept->isEnabled())
        return;
    // Recorded before close(), because closeEvent() reads isAccepted and calls quit while it is
    // false.
    m_model.terms()->accept(std::chrono::system_clock::now());
    if (m_actions.accepted)
        m_actions.accepted();
    // The accepted callback has already run by now, while this window was still open.
    close();
}

void TermsWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    // Also reached from accept(), where the terms are already recorded and quit is therefore not
    // called.
    if (!m_model.terms()->isAccepted && m_actions.quit)
        m_actions.quit();
}

void TermsWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape calls quit directly and does not close the window itself. With a modifier held, the
    // key goes on to QWidget like any other.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (m_actions.quit)
            m_actions.quit();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace KelvorTrevix::ui
