#pragma once
#include <proto/ProtoSchema.h>
#include <proto/Wire.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace ProtoTestSupport {

// Compiles .proto files under tests/fixtures/proto with the real protoc
// (--include_imports), returning the descriptor-set bytes. Throws when protoc fails or is missing.
TrevixProto::Bytes compileDescriptorSet(const std::vector<std::string>& files);

// The schema of lab.proto and legacy.proto (with the well-known types), compiled once.
const TrevixProto::ProtoSchema& labSchema();
const TrevixProto::Bytes& labDescriptorSet();

TrevixProto::Bytes bytes(std::initializer_list<int> values);
std::string hex(const TrevixProto::Bytes& bytes);

} // namespace ProtoTestSupport
