# ICU for the Unicode upper-casing of JSON field names.
pkg_check_modules(KT_PROTO_ICU REQUIRED IMPORTED_TARGET icu-uc)
target_link_libraries(TrevixProto PRIVATE PkgConfig::KT_PROTO_ICU)
