#pragma once
// Typing as a user does, for the benchmarks of the window's editors.
#include <QChar>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

namespace KtBench {

// The key of the index-th letter of the alphabet, over and over: its press and release sent to
// `target`, then the event loop until idle, so that what the key set off is in the time. Main thread.
inline void typeKey(QWidget* target, int index)
{
    const QChar letter(u'a' + index % 26);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A + index % 26, Qt::NoModifier, QString(letter));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + index % 26, Qt::NoModifier, QString(letter));
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
    QCoreApplication::processEvents();
}

// `count` keys, "abc…z" and again.
inline void typeKeys(QWidget* target, int count)
{
    for (int index = 0; index < count; ++index)
        typeKey(target, index);
}

} // namespace KtBench
