# The protobuf schema types of a gRPC connection tab's loaded definition.
target_link_libraries(KelvorTrevix PUBLIC TrevixProto)
# The transports of live connections and the gRPC client.
target_link_libraries(KelvorTrevix PUBLIC TrevixGRPC)
# The git model answers git's questions through the askpass link.
target_link_libraries(KelvorTrevix PUBLIC AskPass)
# The mocks of a space own their mock servers.
target_link_libraries(KelvorTrevix PUBLIC TrevixMock)
