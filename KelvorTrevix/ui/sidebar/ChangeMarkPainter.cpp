#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/git/GitMarkTexts.h>
#include <KelvorTrevix/model/git/GitModel.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <KelvorTrevix/ui/sidebar/ChangeMarkPainter.h>

#include <QObject>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

namespace KelvorTrevix::ui {

void paintSymbol(QPainter* painter, const std::string& symbol, const QRect& rect, const QColor& colour)
{
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap pixmap = Icons::icon(symbol).pixmap(rect.size(), ratio);
    {
        QPainter tint(&pixmap);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(pixmap.rect(), colour);
    }
    painter->drawPixmap(rect, pixmap);
}

void paintChangeMark(QPainter* painter, QRect& rect, const QPalette& palette, const AppModel& model, const std::string& id, bool isOpen,
                     bool selected)
{
    const auto git = gitModelOf(model);
    if (!git)
        return;
    const auto choice = changeMarkChoice(*git->letters, *git->changedContainers, id, isOpen);
    const QRect square(rect.right() - 16, rect.center().y() - 8, 16, 16);
    if (const auto* kind = std::get_if<TrevixKit::GitChange::Kind>(&choice)) {
        const auto look = changeLetterLook(*kind);
        QColor fill = shadeColor(look.fill, palette);
        fill.setAlphaF(static_cast<float>(fill.alphaF() * look.fillOpacity));
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(QRectF(square), 4, 4);
        painter->setPen(shadeColor(look.colour, palette));
        painter->setFont(systemFont(10, QFont::Bold));
        painter->drawText(square, Qt::AlignCenter, QString::fromStdString(look.letter));
        painter->restore();
    } else if (std::holds_alternative<ContainerPencil>(choice)) {
        paintSymbol(painter, "pencil", square, selected ? palette.color(QPalette::HighlightedText) : shadeColor(KelvorDesign::Shade::orange, palette));
    } else {
        return;
    }
    rect.setRight(rect.right() - 22);
}

void followChangeMarks(QObject* owner, AppModel& model, std::function<void()> repaint)
{
    // One watcher per git model: a new space brings a new one.
    auto* watcher = new QObject(owner);
    auto rewire = [owner, &model, repaint, watcherRef = QPointer<QObject>(watcher)]() mutable {
        delete watcherRef.data();
        auto* fresh = new QObject(owner);
        watcherRef = fresh;
        if (const auto git = gitModelOf(model)) {
            observe(fresh, git->letters.changed, repaint);
            observe(fresh, git->changedContainers.changed, repaint);
        }
        repaint();
    };
    rewire();
    observe(owner, model.git.changed, rewire);
}

} // namespace KelvorTrevix::ui
