#include <proto/ReflectionMessages.h>

#include "ProtoTestSupport.h"

#include <gtest/gtest.h>

using namespace TrevixProto;
using ProtoTestSupport::bytes;

namespace {

void appendText(int number, std::string_view text, Bytes& out)
{
    appendKey(number, WireType::lengthDelimited, out);
    appendVarint(text.size(), out);
    out.insert(out.end(), text.begin(), text.end());
}

void appendMessage(int number, const Bytes& payload, Bytes& out)
{
    appendKey(number, WireType::lengthDelimited, out);
    appendVarint(payload.size(), out);
    out.insert(out.end(), payload.begin(), payload.end());
}

// A FileDescriptorProto with a name, its dependencies and services without methods.
Bytes fileDescriptor(std::string_view name, std::vector<std::string> dependencies = {},
                     std::vector<std::string> services = {})
{
    Bytes out;
    appendText(1, name, out);
    appendText(2, "shop", out);
    for (const auto& dependency : dependencies)
        appendText(3, dependency, out);
    for (const auto& service : services) {
        Bytes body;
        appendText(1, service, body);
        appendMessage(6, body, out);
    }
    return out;
}

ReflectionResponse services(std::vector<std::string> names) { return {ReflectionResponse::Services {std::move(names)}}; }
ReflectionResponse files(std::vector<Bytes> descriptors) { return {ReflectionResponse::Files {std::move(descriptors)}}; }

} // namespace

TEST(ReflectionMessages, RequestsOnTheWire)
{
    EXPECT_EQ(ReflectionRequest::listServices().encoded(), bytes({0x3A, 0x00}));
    EXPECT_EQ(ReflectionRequest::fileByFilename("a.proto").encoded(),
              bytes({0x1A, 0x07, 'a', '.', 'p', 'r', 'o', 't', 'o'}));
    EXPECT_EQ(ReflectionRequest::fileContainingSymbol("s.S").encoded(), bytes({0x22, 0x03, 's', '.', 'S'}));
    const auto long200 = ReflectionRequest::fileByFilename(std::string(200, 'x')).encoded();
    ASSERT_EQ(long200.size(), 203u);
    EXPECT_EQ(long200[1], 0xC8);   // two-byte length
    EXPECT_EQ(long200[2], 0x01);
}

TEST(ReflectionMessages, DecodingAnswers)
{
    // list_services_response with two services, one without a name.
    Bytes list;
    {
        Bytes named, service, unnamed;
        appendText(1, "shop.Cart", named);
        appendMessage(1, named, service);
        appendMessage(1, {}, service);
        appendMessage(6, service, list);
    }
    EXPECT_EQ(ReflectionResponse::decode(list), services({"shop.Cart", ""}));

    // error_response: code -1 as a ten-byte varint keeps its low 32 bits as a signed number.
    Bytes error;
    {
        Bytes body;
        appendKey(1, WireType::varint, body);
        appendVarint(static_cast<std::uint64_t>(-1), body);
        appendText(2, "gone", body);
        appendMessage(7, body, error);
    }
    EXPECT_EQ(ReflectionResponse::decode(error), (ReflectionResponse {ReflectionResponse::Error {-1, "gone"}}));

    // Skipped fields first (valid_host, a varint field 4), then files; the first decider wins.
    Bytes mixed;
    appendText(1, "host", mixed);
    appendKey(4, WireType::varint, mixed);
    appendVarint(3, mixed);
    {
        Bytes body;
        appendMessage(1, fileDescriptor("a.proto"), body);
        appendMessage(4, body, mixed);
    }
    mixed.insert(mixed.end(), error.begin(), error.end());
    EXPECT_EQ(ReflectionResponse::decode(mixed), files({fileDescriptor("a.proto")}));

    EXPECT_EQ(ReflectionResponse::decode({}), ReflectionResponse {});
    Bytes onlyVarint;
    appendKey(4, WireType::varint, onlyVarint);
    appendVarint(1, onlyVarint);
    EXPECT_EQ(ReflectionResponse::decode(onlyVarint), ReflectionResponse {});

    // Ill-formed UTF-8 is repaired, never refused.
    Bytes broken;
    {
        Bytes body;
        appendText(2, "bad \xff", body);
        appendMessage(7, body, broken);
    }
    EXPECT_EQ(std::get<ReflectionResponse::Error>(ReflectionResponse::decode(broken).value).message, "bad \uFFFD");

    EXPECT_THROW(ReflectionResponse::decode(bytes({0x32, 0x05, 0x0A})), ProtoWireError);   // cut off
    EXPECT_THROW(ReflectionResponse::decode(bytes({0x3A, 0x02, 0x0A, 0x09})), ProtoWireError);   // inner cut off
}

TEST(ReflectionMessages, CollectorAsksEachThingOnce)
{
    ReflectionCollector collector;
    EXPECT_EQ(collector.pending(), 1);
    auto next = collector.handle(services(
        {"grpc.reflection.v1.ServerReflection", "grpc.reflection.v1alpha.ServerReflection", "shop.Cart", "shop.Till"}));
    EXPECT_EQ(next, (std::vector {ReflectionRequest::fileContainingSymbol("shop.Cart"),
                                  ReflectionRequest::fileContainingSymbol("shop.Till")}));
    EXPECT_EQ(collector.services().size(), 4u);
    EXPECT_EQ(collector.pending(), 2);

    // Both services live in one file, which needs two others; one of them comes along.
    const Bytes shop = fileDescriptor("shop.proto", {"money.proto", "google/protobuf/empty.proto"}, {"Cart", "Till"});
    const Bytes empty = fileDescriptor("google/protobuf/empty.proto");
    next = collector.handle(files({shop, empty}));
    EXPECT_EQ(next, (std::vector {ReflectionRequest::fileByFilename("money.proto")}));
    EXPECT_EQ(collector.pending(), 2);

    // The same file again: nothing new is asked, money.proto stays asked once.
    next = collector.handle(files({shop}));
    EXPECT_TRUE(next.empty());
    EXPECT_EQ(collector.files().size(), 2u);

    // The server refuses the dependency; it becomes a problem and is not asked again.
    next = collector.handle({ReflectionResponse::Error {5, ""}});
    EXPECT_TRUE(next.empty());
    EXPECT_EQ(collector.problems(), std::vector<std::string> {"error 5"});
    EXPECT_TRUE(collector.isFinished());
    EXPECT_EQ(collector.schema().services.size(), 2u);

    // Repeated lists ask nothing again.
    ReflectionCollector again;
    again.handle(services({"shop.Cart"}));
    EXPECT_TRUE(again.handle(services({"shop.Cart"})).empty());
}

TEST(ReflectionMessages, CollectorEdgeCases)
{
    ReflectionCollector empty;
    EXPECT_TRUE(empty.handle(services({})).empty());
    EXPECT_TRUE(empty.isFinished());
    EXPECT_TRUE(empty.schema().services.empty());

    ReflectionCollector unnamed;
    EXPECT_EQ(unnamed.handle(services({""})), std::vector {ReflectionRequest::fileContainingSymbol("")});
    EXPECT_EQ(unnamed.handle({ReflectionResponse::Error {2, "no such symbol"}}), std::vector<ReflectionRequest> {});
    EXPECT_EQ(unnamed.problems(), std::vector<std::string> {"no such symbol"});

    // An answer with nothing useful still settles one request.
    ReflectionCollector other;
    other.handle(services({"a.A"}));
    other.handle(ReflectionResponse {});
    EXPECT_TRUE(other.isFinished());

    // A descriptor that does not decode fails; what was stored first stays.
    ReflectionCollector broken;
    broken.handle(services({"a.A"}));
    EXPECT_THROW(broken.handle(files({fileDescriptor("ok.proto"), bytes({0x0A, 0x09})})), ProtoWireError);
    EXPECT_EQ(broken.files().size(), 1u);
    EXPECT_EQ(broken.pending(), 0);
}

TEST(ReflectionMessages, CollectorStopsAtTheFileBound)
{
    std::vector<std::string> names;
    for (std::size_t index = 0; index + 1 < ReflectionCollector::maxFiles; ++index)
        names.push_back("n" + std::to_string(index) + ".proto");

    // One service and its file's dependencies fill the bound exactly; one more name is past it.
    ReflectionCollector asking;
    asking.handle(services({"a.A"}));
    EXPECT_EQ(asking.handle(files({fileDescriptor("a.proto", names)})).size(), names.size());
    EXPECT_NO_THROW(asking.handle(files({fileDescriptor(names[0], {names[1]})})));   // nothing new
    try {
        asking.handle(files({fileDescriptor(names[2], {"one-more.proto"})}));
        ADD_FAILURE() << "no limit";
    } catch (const ReflectionLimitError& error) {
        EXPECT_EQ(error.kind(), ReflectionLimitError::Kind::files);
    }

    // Files the server hands out unasked count as well.
    ReflectionCollector storing;
    storing.handle(services({"a.A"}));
    std::vector<Bytes> many;
    for (const auto& name : names)
        many.push_back(fileDescriptor(name));
    EXPECT_NO_THROW(storing.handle(files(many)));
    EXPECT_EQ(storing.files().size(), ReflectionCollector::maxFiles - 1);
    storing.handle(services({"b.B"}));
    EXPECT_THROW(storing.handle(files({fileDescriptor("x.proto"), fileDescriptor("y.proto")})), ReflectionLimitError);
}
