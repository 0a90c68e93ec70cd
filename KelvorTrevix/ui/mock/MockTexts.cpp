/*
 * Turns the state of a mock and its file into the sentences the views show, reads typed filters
 * and ports, starts background tasks and paints tinted symbols. The text functions keep nothing
 * between calls and only read what they are given, so a view has to ask again after a change.
 * Translated sentences share the "Mock" context, and file names go through nameText before they
 * join one.
 */
#include <KelvorTrevix/model/mock/SpaceMocks.h>
#include <KelvorTrevix/ui/foundation/PlainToolTip.h>
#include <KelvorTrevix/ui/mock/MockViews.h>

#include <mock/MockText.h>
#include <platform/Error.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

#include <chrono>

namespace KelvorTrevix::ui {

namespace {

// Gives the local time of day without a date, in the short form of the default locale, so a file
// read yesterday shows just its hour and minute.
QString shortTime(std::chrono::system_clock::time_point point)
{
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(point.time_since_epoch()).count();
    return QLocale().toString(QDateTime::fromMSecsSinceEpoch(milliseconds).time(), QLocale::ShortFormat);
}

// Strips spaces and tabs at both ends and keeps those between words. In "\t a b " start stops at 2
// and end at 5, so mid(2, 3) gives "a b". In a text of blanks alone start reaches the size, the
// second loop stops at once and the result is empty.
QString trimmedBlanks(QString text)
{
    qsizetype start = 0;
    while (start < text.size() && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    qsizetype end = text.size();
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(start, end - start);
}

} // namespace

QString MockTexts::format(const std::string& version)
{
    if (version == "2.0")
        return QCoreApplication::translate("Mock", "Swagger 2.0, read as OpenAPI 3");
    return QCoreApplication::translate("Mock", "OpenAPI %1").arg(QString::fromStdString(version));
}

QString MockTexts::fileLine(const MockItem& item)
{
    QStringList parts {nameText(item.fileName())};
    const auto& status = *item.fileStatus;
    // A document already read wins over a running read: "reading…" shows only while there is no
    // document yet.
    if (status.document) {
        parts << format(status.document->version);
        if (status.readAt)
            parts << QCoreApplication::translate("Mock", "read at %1").arg(shortTime(*status.readAt));
    } else if (*item.isReading) {
        parts << QCoreApplication::translate("Mock", "reading…");
    }
    return parts.join(QStringLiteral(" · "));
}

QString MockTexts::fileProblem(const MockItem& item)
{
    const auto& status = *item.fileStatus;
    if (!status.problem)
        return {};
    const auto& error = *status.problem;
    QString place;
    // The place is named only when the error lies in another file, since the sentence already
    // begins with the mock's own file name. The blank at the end parts it from a line number that
    // may follow.
    if (error.file && canonicalPath(*error.file) != canonicalPath(item.fileURL()))
        place = QCoreApplication::translate("Mock", "in %1 ").arg(nameText(error.file->filename().string()));
    if (error.line)
        place += QCoreApplication::translate("Mock", "at line %1").arg(*error.line);
    auto message = exactText(error.message);   // the reader's words, which quote the file
    // The sentences below set their own punctuation after the message, so every full stop at its
    // end goes.
    while (message.endsWith(u'.'))
        message.chop(1);
    place = trimmedBlanks(place);
    const auto detail = isolatedText(place.isEmpty() ? message : place + QStringLiteral(": ") + message);
    const auto name = nameText(item.fileName());
    // A problem beside a document and its read time means that an earlier reading is still held,
    // which this sentence says. Both sentences fill their places with one arg call, so a "%2"
    // inside a file name stays as it is.
    if (status.readAt && status.document)
        return QCoreApplication::translate("Mock", "%1 changed and has an error, %2. The mock still answers with the version read at %3.")
            .arg(name, detail, shortTime(*status.readAt));
    return QCoreApplication::translate("Mock", "%1 can’t be read, %2.").arg(name, detail);
}

QString MockTexts::leftOut(std::size_t issues)
{
    if (issues == 1)
        return QCoreApplication::translate("Mock", "1 part of the file was left out.");
    return QCoreApplication::translate("Mock", "%1 parts of the file were left out.").arg(issues);
}

bool MockTexts::matches(const MockOperationRow& row, const QString& filter)
{
    const auto text = trimmedBlanks(filter);
    // An empty or blank filter lets every row pass.
    if (text.isEmpty())
        return true;
    return QString::fromStdString(row.id).contains(text, Qt::CaseInsensitive)
        || QString::fromStdString(row.summary).contains(text, Qt::CaseInsensitive);
}

QString MockTexts::answerLabel(const MockItem::ShownAnswer& shown)
{
    // "Always" needs both the forced flag and an answer to name; an answer without the flag is
    // labelled as the automatic choice.
    if (shown.isForced && shown.answer)
        return QCoreApplication::translate("Mock", "Always %1").arg(QString::fromStdString(TrevixMock::MockText::label(*shown.answer)));
    if (shown.answer)
        return QCoreApplication::translate("Mock", "Automatic · %1").arg(QString::fromStdString(TrevixMock::MockText::label(*shown.answer)));
    return QCoreApplication::translate("Mock", "Automatic");
}

std::optional<int> MockTexts::parsePort(const QString& text)
{
    QLocale locale;
    // Group separators are refused, so "8,080" in an English locale is no port instead of being
    // read as 8080. The options are set on a local copy and leave the default locale alone.
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    bool ok = false;
    const auto value = locale.toLongLong(text.trimmed(), &ok);
    // Reading into a wide type first lets 70000 parse and then fail the range check, and it makes
    // the cast to int below lossless.
    if (!ok || value < 1 || value > 65535)
        return std::nullopt;
    return static_cast<int>(value);
}

void runTask(AppModel& model, KelvorPlatform::Task<void> task)
{
    // The model may be gone when the task ends: the fault goes to the process log.
    KelvorPlatform::spawn(model.executor(), std::move(task), [](KelvorPlatform::Outcome<void> outcome) {
        try {
            // Rethrows the task's failure here, where the handlers sort it; a cancel ends without
            // a log line.
            outcome.get();
        } catch (const KelvorPlatform::CancellationError&) {
        } catch (const KelvorPlatform::Error& error) {
            // The text goes in as an argument, not as the format, so percent signs in it are
            // printed as they are.
            qWarning("mock task failed: %s", error.description().c_str());
        } catch (const std::exception& error) {
            qWarning("mock task failed: %s", error.what());
        }
    });
}

} // namespace KelvorTrevix::ui

#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <design/KelvorTheme.h>

#include <QPainter>
#include <QWidget>

namespace KelvorTrevix::ui {

namespace {

// Recolours an icon at each paint, so the accent follows the current palette. The widget is 4
// larger than the symbol, which leaves a margin of 2 on each side: size 16 gives a widget of 20
// with the symbol at 2, 2.
class AccentSymbol final : public QWidget {
public:
    AccentSymbol(std::string symbol, int size, QWidget* parent) : QWidget(parent), m_symbol(std::move(symbol)), m_size(size)
    {
        setFixedSize(size + 4, size + 4);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QImage image = Icons::icon(m_symbol).pixmap(QSize(m_size, m_size), devicePixelRatioF()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        {
            // SourceIn keeps the icon's alpha and replaces its colour, so only the drawn shape
            // takes the accent. The inner block ends this painter before the image itself is
            // drawn.
            QPainter tint(&image);
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(image.rect(), themeColor(KelvorDesign::KelvorTheme::accent, palette()));
        }
        QPainter painter(this);
        painter.drawImage(QRect((width() - m_size) / 2, (height() - m_size) / 2, m_size, m_size), image);
    }

private:
    std::string m_symbol;
    int m_size;
};

} // namespace

QWidget* accentSymbol(const std::string& symbol, int size, QWidget* parent)
{
    return new AccentSymbol(symbol, size, parent);
}

} // namespace KelvorTrevix::ui
