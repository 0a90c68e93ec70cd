#pragma once
// Each area of the window (shell, sidebar, request, …, shared) registers its icons, slots and
// scenes from one place in its own folder:
//
//     KT_UI_AREA(shared)
//     {
//         Icons::add("shared", {{"trash", "user-trash-symbolic"}});
//         registerScene("shared", {"shared-kit-light", buildKit, Appearance::light});
//     }
//
// The block runs once, after the QApplication exists, when registerAreas() is called (by the
// application, kt_screens and the gui tests), areas in name order. An area may keep a table in
// a file of its own (sidebar/SidebarIcons.cpp) with a second block of the same name.
#include <functional>
#include <string>
#include <vector>

namespace KelvorTrevix::ui {

namespace detail {
struct AreaRegistrar {
    AreaRegistrar(const char* name, void (*registration)());
};
} // namespace detail

// Runs every area's registration block once; later calls do nothing. GUI thread.
void registerAreas();
// The names of the areas linked in, in name order.
std::vector<std::string> areaNames();

} // namespace KelvorTrevix::ui

// Each block's names carry a counter, so two blocks of one area compiled together (one unity
// batch) stay distinct.
#define KT_UI_AREA(name) KT_UI_AREA_NUMBERED(name, __COUNTER__)
#define KT_UI_AREA_NUMBERED(name, number) KT_UI_AREA_BLOCK(name, number)
#define KT_UI_AREA_BLOCK(name, number)                                                                    \
    static void ktRegisterArea_##name##_##number();                                                      \
    static const ::KelvorTrevix::ui::detail::AreaRegistrar ktAreaRegistrar_##name##_##number {            \
        #name, &ktRegisterArea_##name##_##number};                                                       \
    static void ktRegisterArea_##name##_##number()
