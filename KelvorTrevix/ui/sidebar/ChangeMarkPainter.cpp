#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/git/GitMarkTexts.h>
#include <KelvorTrevix/model/git/GitModel.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/shared/ChangeLetter.h>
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
        // The row's own fill, where it has one, is what the letter lies on.
        paintChangeLetter(painter, QRectF(square), *kind, palette, selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::Window));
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
