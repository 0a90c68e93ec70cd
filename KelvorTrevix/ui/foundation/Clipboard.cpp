#include <KelvorTrevix/ui/foundation/Clipboard.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace KelvorTrevix::ui::Clipboard {

void copyText(const std::string& text, bool secret)
{
    auto* data = new QMimeData;
    data->setText(QString::fromStdString(text));
    if (secret)
        data->setData(QString::fromLatin1(passwordManagerHint), QByteArrayLiteral("secret"));
    QGuiApplication::clipboard()->setMimeData(data);   // the clipboard owns it
}

} // namespace KelvorTrevix::ui::Clipboard
