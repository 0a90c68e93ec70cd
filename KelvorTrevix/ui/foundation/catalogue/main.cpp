// Brings the libraries' catalogue up to date with the texts lupdate found in their sources.
// The libraries hand every text to one translator, under the one context "KelvorTrevix", while
// lupdate files their tr() calls under whatever class or namespace it sees around them: this puts
// every text found, once, under that context, keeps the translations already made, adds the new
// texts unfinished and drops the ones no source uses any more.
//
//   kt_tr_catalogue <found.ts> <catalogue.ts>

#include <QCoreApplication>
#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cstdio>
#include <map>
#include <set>

namespace {

struct Entry {
    QString translation;
    bool finished = false;
};

// Every message of a catalogue, whatever its context, by its source text.
bool read(const QString& path, std::map<QString, Entry>& entries)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader reader(&file);
    QString source;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (reader.name() == QLatin1String("source")) {
            source = reader.readElementText();
        } else if (reader.name() == QLatin1String("translation")) {
            Entry entry;
            const QString type = reader.attributes().value(QLatin1String("type")).toString();
            entry.translation = reader.readElementText();
            entry.finished = type.isEmpty() && !entry.translation.isEmpty();
            auto& kept = entries[source];
            if (!kept.finished)
                kept = entry;
        }
    }
    return !reader.hasError();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fputs("usage: kt_tr_catalogue <found.ts> <catalogue.ts>\n", stderr);
        return 2;
    }
    std::map<QString, Entry> found;
    if (!read(arguments[1], found)) {
        std::fprintf(stderr, "kt_tr_catalogue: can't read %s\n", qPrintable(arguments[1]));
        return 1;
    }
    std::map<QString, Entry> existing;
    if (QFile::exists(arguments[2]) && !read(arguments[2], existing)) {
        std::fprintf(stderr, "kt_tr_catalogue: can't read %s\n", qPrintable(arguments[2]));
        return 1;
    }

    QFile out(arguments[2]);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "kt_tr_catalogue: can't write %s\n", qPrintable(arguments[2]));
        return 1;
    }
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(4);
    writer.writeStartDocument();
    writer.writeDTD(QStringLiteral("<!DOCTYPE TS>"));
    writer.writeStartElement(QStringLiteral("TS"));
    writer.writeAttribute(QStringLiteral("version"), QStringLiteral("2.1"));
    writer.writeAttribute(QStringLiteral("language"), QStringLiteral("it_IT"));
    writer.writeStartElement(QStringLiteral("context"));
    writer.writeTextElement(QStringLiteral("name"), QStringLiteral("KelvorTrevix"));
    // Sorted by source, so texts added on two branches seldom touch the same lines.
    for (const auto& [source, unused] : found) {
        writer.writeStartElement(QStringLiteral("message"));
        writer.writeTextElement(QStringLiteral("source"), source);
        writer.writeStartElement(QStringLiteral("translation"));
        const auto kept = existing.find(source);
        if (kept == existing.end() || !kept->second.finished)
            writer.writeAttribute(QStringLiteral("type"), QStringLiteral("unfinished"));
        if (kept != existing.end())
            writer.writeCharacters(kept->second.translation);
        writer.writeEndElement();
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndDocument();
    return 0;
}
