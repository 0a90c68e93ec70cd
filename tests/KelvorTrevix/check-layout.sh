#!/usr/bin/env bash
# The application's folders: one model folder and one view folder per area, over the foundation.
# Fails, naming the lines, where a file sits outside its area or an include points the wrong way:
# the models never include the views; the foundation includes only itself (its screens/ above the
# rest); an area includes the foundation, shared/ and the models, and reaches another area only
# through the foundation's slots.
set -uo pipefail
root="${1:?usage: check-layout.sh <source root>}"
cd "$root/KelvorTrevix" || exit 2
faults=0
fault() { printf '%s\n' "$*"; faults=$((faults + 1)); }

for file in model/*.h model/*.cpp; do
    [[ -e $file ]] && fault "$file: a model file belongs in its area's folder"
done
for file in ui/*.h ui/*.cpp; do
    case $file in ui/Areas.h | ui/Areas.cpp | ui/main.cpp | 'ui/*.h' | 'ui/*.cpp') ;; *) fault "$file: a view file belongs in its area's folder or in foundation/" ;; esac
done

# Prints "file:line:included path" for each of the folder's includes of the window's headers.
includes() {
    grep -rnoE '#include <KelvorTrevix/ui/[^>]+>' "$1" --include='*.h' --include='*.cpp' \
        | sed -E 's/#include <KelvorTrevix\/(ui\/[^>]+)>/\1/'
}

while IFS= read -r line; do fault "$line: the models never include the window"; done \
    < <(grep -rnE '#include <KelvorTrevix/ui/' model --include='*.h' --include='*.cpp')

while IFS=: read -r file number path; do
    case $path in
    ui/Areas.h) ;;
    ui/foundation/screens/*) [[ $file == ui/foundation/screens/* ]] || fault "$file:$number: $path: the foundation's screens stand above the rest of it" ;;
    ui/foundation/*) ;;
    *) fault "$file:$number: $path: the foundation includes no area" ;;
    esac
done < <(includes ui/foundation)

for folder in ui/*/; do
    area=$(basename "$folder")
    [[ $area == foundation ]] && continue
    while IFS=: read -r file number path; do
        case $path in
        ui/Areas.h | ui/foundation/* | ui/shared/* | "ui/$area/"*) ;;
        *) fault "$file:$number: $path: an area reaches another only through the foundation's slots" ;;
        esac
    done < <(includes "$folder")
done

exit $((faults > 0))
