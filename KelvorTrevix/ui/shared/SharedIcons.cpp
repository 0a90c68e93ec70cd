// The icons of symbols that several areas show. The lookup is global, so a symbol two areas
// registered would keep whichever came first; each such symbol is mapped once, here, to an
// icon that the Adwaita theme shipped with the system has, or, where Adwaita has none that
// says the same (a branch, code, an arrow), to one drawn in its style.
#include <KelvorTrevix/ui/Areas.h>
#include <KelvorTrevix/ui/foundation/Icons.h>

namespace KelvorTrevix::ui {

KT_UI_AREA(shared)
{
    Icons::add("shared", {
                             // Which way the data goes: received down, sent up.
                             {"arrow.down", ":/symbols/arrow-down.svg"},
                             {"arrow.triangle.branch", ":/symbols/branch.svg"},
                             {"arrow.up", ":/symbols/arrow-up.svg"},
                             {"checkmark.circle.fill", "emblem-default-symbolic"},
                             {"chevron.left.forwardslash.chevron.right", ":/symbols/code.svg"},
                             {"doc", "text-x-generic-symbolic"},
                             {"doc.on.doc", "edit-copy-symbolic"},
                             {"exclamationmark.triangle", "dialog-warning-symbolic"},
                             {"exclamationmark.triangle.fill", "dialog-warning-symbolic"},
                             {"eye", "view-reveal-symbolic"},
                             {"eye.slash", "view-conceal-symbolic"},
                             {"folder", "folder-symbolic"},
                             {"globe", "web-browser-symbolic"},
                             {"key", "dialog-password-symbolic"},
                             {"list.bullet.rectangle", "view-list-symbolic"},
                             {"lock", "system-lock-screen-symbolic"},
                             // A plain minus beside a file's name reads as a dash, not as "remove".
                             {"minus.circle", ":/symbols/minus-circle.svg"},
                             {"paperplane", "mail-send-symbolic"},
                             {"paperplane.fill", "mail-send-symbolic"},
                             {"person", "avatar-default-symbolic"},
                             {"play.rectangle", "media-playback-start-symbolic"},
                             {"plus", "list-add-symbolic"},
                             {"server.rack", "network-server-symbolic"},
                             {"sparkles", "starred-symbolic"},
                             {"square.and.arrow.down", "document-save-symbolic"},
                             {"square.stack.3d.up", "view-paged-symbolic"},
                             {"terminal", "utilities-terminal-symbolic"},
                             {"xmark", "window-close-symbolic"},
                         });
}

} // namespace KelvorTrevix::ui
