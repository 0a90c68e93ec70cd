# Grapheme clusters and character categories for safe file names.
pkg_check_modules(KT_V3_ICU REQUIRED IMPORTED_TARGET icu-uc)
target_link_libraries(TrevixKit PRIVATE PkgConfig::KT_V3_ICU)
