/*
 * Writes the line to a neighbouring file ending in .part and renames that over the target; both
 * lie in one directory, so the rename needs no copy between file systems.
 */
#include <KelvorTrevix/ui/shell/ReportLine.h>

#include <QFile>

#include <filesystem>
#include <system_error>

namespace KelvorTrevix::ui {

bool writeReportLine(const QString& file, const QString& line)
{
    const QString part = file + QStringLiteral(".part");
    QFile out(part);
    const QByteArray bytes = line.toUtf8();
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
        return false;
    out.close();
    std::error_code failed;
    std::filesystem::rename(QFile::encodeName(part).toStdString(), QFile::encodeName(file).toStdString(), failed);
    return !failed;
}

} // namespace KelvorTrevix::ui
