# Unicode character classes for URL and header parsing in the collection model.
pkg_check_modules(KT_MODEL_ICU REQUIRED IMPORTED_TARGET icu-uc)
target_link_libraries(TrevixKit PRIVATE PkgConfig::KT_MODEL_ICU)
# The JSON module: the collection model's value, reader, writer and layout-keeping patch.
target_link_libraries(TrevixKit PUBLIC KelvorJSON)
