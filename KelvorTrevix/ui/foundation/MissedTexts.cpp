/*
 * Answers each lookup with a null string, on which Qt goes on to the next translator and in the
 * end to the source text, and remembers the pair in a set that one mutex guards.
 */
#include <KelvorTrevix/ui/foundation/MissedTexts.h>

#include <QCoreApplication>
#include <QFile>

namespace KelvorTrevix::ui {

MissedTexts::MissedTexts(QString file)
    : m_file(std::move(file))
{
}

QString MissedTexts::translate(const char* context, const char* sourceText, const char*, int) const
{
    if (!sourceText || !*sourceText)
        return {};
    std::pair<QString, QString> miss {QString::fromUtf8(context ? context : ""), QString::fromUtf8(sourceText)};
    std::lock_guard lock(m_mutex);
    // The set decides what is new, so a pair is written once, and again only after clear().
    if (!m_missed.insert(miss).second || m_file.isEmpty())
        return {};
    QFile file(m_file);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        QString text = miss.second;
        // The backslash goes first: replaced last, it would double the one just written for a line
        // break.
        text.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\n'), QStringLiteral("\\n")).replace(QLatin1Char('\t'), QStringLiteral("\\t"));
        file.write((miss.first + QLatin1Char('\t') + text + QLatin1Char('\n')).toUtf8());
    }
    return {};
}

std::set<std::pair<QString, QString>> MissedTexts::missed() const
{
    std::lock_guard lock(m_mutex);
    return m_missed;
}

void MissedTexts::clear()
{
    std::lock_guard lock(m_mutex);
    m_missed.clear();
}

void recordMissedTextsIfAsked()
{
    const QString file = qEnvironmentVariable("KT_MISSED_TEXTS_FILE");
    if (file.isEmpty())
        return;
    static MissedTexts* recorder = new MissedTexts(file);
    QCoreApplication::installTranslator(recorder);
}

} // namespace KelvorTrevix::ui
