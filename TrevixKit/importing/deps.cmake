# The OpenAPI reader and sample builder: collections built from OpenAPI documents.
target_link_libraries(TrevixKit PUBLIC Davazure)
