#pragma once
// The models hand the views UTF-8 std::string; this is the one conversion the views share, so
// no file keeps a private copy of it.
#include <QString>

#include <string>

namespace KelvorTrevix::ui {

inline QString qString(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace KelvorTrevix::ui
