// JSON -> protobuf and protobuf -> JSON of a 1 MB message: our codec against libprotobuf's
// DynamicMessage with JsonStringToMessage + SerializeToString (and ParseFromString +
// MessageToJsonString), on the same schema and data. Ends with one ratio line per target.
#include <proto/ProtoCodec.h>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/util/json_util.h>

#include <bench/support/TimeRecorder.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

namespace pb = google::protobuf;
using namespace TrevixProto;

namespace {

constexpr const char* kType = "lab.v1.Repeats";

const Bytes& descriptorSet()
{
    // The static runs this lambda on the first call only, so the file is read once and later calls
    // return the same bytes. Binary mode matters because the set is wire data, where a newline
    // translation would change bytes.
    static const Bytes data = [] {
        std::ifstream in(KT_BENCH_PROTO_SET, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    return data;
}

const ProtoSchema& schema()
{
    // Built on first use and kept for the rest of the run, so both codec benchmarks and
    // messageBytes() share one parsed schema.
    static const ProtoSchema instance = ProtoSchema::fromDescriptorSet(descriptorSet());
    return instance;
}

// libprotobuf's side of the schema, built at run time from the same descriptor bytes as ours.
// Member order matters: the factory works on descriptors that live in the pool, so the pool is
// declared first and destroyed last.
struct Reference {
    pb::DescriptorPool pool;
    std::unique_ptr<pb::DynamicMessageFactory> factory;
    const pb::Message* prototype = nullptr;

    Reference()
    {
        pb::FileDescriptorSet set;
        set.ParseFromArray(descriptorSet().data(), static_cast<int>(descriptorSet().size()));
        // BuildFile resolves imports against files already in the pool, so the set has to list a
        // file after the ones it imports.
        for (const auto& file : set.file())
            pool.BuildFile(file);
        factory = std::make_unique<pb::DynamicMessageFactory>(&pool);
        // The factory owns the prototype, hence the plain pointer that nobody deletes. The
        // benchmarks only call New() on it to get empty messages of this type.
        prototype = factory->GetPrototype(pool.FindMessageTypeByName(kType));
    }
};

Reference& reference()
{
    static Reference instance;
    return instance;
}

// About 1 MB of JSON: nested samples with strings, tags, enums, and packed numbers.
const std::string& messageJSON()
{
    static const std::string json = [] {
        std::string out = R"({"packedInt32": [)";
        // The comma goes before every element but the first. The values start at -50000 and -42081
        // and end at 158322081, so they mix signs and lengths and still fit in 32 bits.
        for (int i = 0; i < 20000; ++i)
            out += (i ? "," : "") + std::to_string(i * 7919 - 50000);
        out += R"(], "packedDouble": [)";
        for (int i = 0; i < 10000; ++i)
            out += (i ? "," : "") + std::to_string(i) + ".25";
        out += R"(], "strings": [)";
        for (int i = 0; i < 3000; ++i)
            out += std::string(i ? "," : "") + "\"line " + std::to_string(i) + " of the text \\u00e9\"";
        out += R"(], "samples": [)";
        for (int i = 0; i < 4600; ++i) {
            if (i)
                out += ",";
            // Sample 0 holds a child with id 1, sample 1 a child with id 2, and so on. The color
            // is given by name, so encoding includes an enum lookup.
            out += R"({"id": )" + std::to_string(i) + R"(, "name": "sample number )" + std::to_string(i) +
                R"(", "tags": ["alpha", "beta", "gamma"], "color": "COLOR_BLUE", "child": {"id": )" +
                std::to_string(i + 1) + R"(, "name": "child"}})";
        }
        out += "]}";
        return out;
    }();
    return json;
}

const Bytes& messageBytes()
{
    // Our own encoder makes the input of both decode benchmarks, so the two decoders read
    // identical bytes, and a change to the encoder changes what libprotobuf is timed on as well.
    static const Bytes bytes = ProtoCodec(schema()).encode(messageJSON(), kType);
    return bytes;
}

void BM_OursEncode(benchmark::State& state)
{
    const ProtoCodec codec(schema());
    for (auto _ : state)
        benchmark::DoNotOptimize(codec.encode(messageJSON(), kType));
    // Encoding counts JSON bytes, while the decode benchmarks count protobuf bytes. Throughput
    // therefore compares within a direction, not between encoding and decoding.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * messageJSON().size()));
}
BENCHMARK(BM_OursEncode)->Unit(benchmark::kMillisecond);

void BM_ReferenceEncode(benchmark::State& state)
{
    for (auto _ : state) {
        // A new message for each iteration, so its allocation and release are part of the measured
        // time.
        std::unique_ptr<pb::Message> message(reference().prototype->New());
        if (!pb::util::JsonStringToMessage(messageJSON(), message.get()).ok())
            state.SkipWithError("the reference refused the JSON");
        std::string out;
        message->SerializeToString(&out);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * messageJSON().size()));
}
BENCHMARK(BM_ReferenceEncode)->Unit(benchmark::kMillisecond);

void BM_OursDecode(benchmark::State& state)
{
    const ProtoCodec codec(schema());
    // compactText() is inside the timed call because the reference also ends with JSON text, not
    // with a parsed message.
    for (auto _ : state)
        benchmark::DoNotOptimize(codec.decode(messageBytes(), kType).compactText());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * messageBytes().size()));
}
BENCHMARK(BM_OursDecode)->Unit(benchmark::kMillisecond);

void BM_ReferenceDecode(benchmark::State& state)
{
    for (auto _ : state) {
        std::unique_ptr<pb::Message> message(reference().prototype->New());
        message->ParseFromArray(messageBytes().data(), static_cast<int>(messageBytes().size()));
        std::string json;
        if (!pb::util::MessageToJsonString(*message, &json).ok())
            state.SkipWithError("the reference could not print the message");
        benchmark::DoNotOptimize(json);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * messageBytes().size()));
}
BENCHMARK(BM_ReferenceDecode)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Besides informing the reader, this builds the JSON, the schema and the encoded bytes before
    // a benchmark starts, which keeps that one-time work out of the timings.
    std::printf("message: %zu bytes of JSON, %zu bytes of protobuf\n", messageJSON().size(), messageBytes().size());
    KtBench::TimeRecorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    // These strings must match the function names given to BENCHMARK, so renaming a benchmark
    // means changing them here too.
    recorder.printRatio("json_to_protobuf_time_vs_libprotobuf", "BM_OursEncode", "BM_ReferenceEncode", "<= 0.36");
    recorder.printRatio("protobuf_to_json_time_vs_libprotobuf", "BM_OursDecode", "BM_ReferenceDecode", "<= 0.39");
    benchmark::Shutdown();
    return 0;
}
