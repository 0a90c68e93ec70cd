# ICU: the regular expressions of the schema validator and the Unicode character classes of
# member paths.
pkg_check_modules(KT_DAVAZURE_ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
target_link_libraries(Davazure PRIVATE PkgConfig::KT_DAVAZURE_ICU)

# The JSON module's parser builds the OpenAPI value tree.
target_link_libraries(Davazure PUBLIC KelvorJSON)
