#include <askpass/AskPass.h>

#include <askpass/AskPassSocket.h>
#include <platform/FileDescriptor.h>

#include <TrevixKit/model/JSONReader.h>
#include <TrevixKit/model/JSONWriter.h>
#include <platform/Text.h>
#include <platform/Translate.h>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace AskPass {

using TrevixKit::JSONArray;
using TrevixKit::JSONObject;
using TrevixKit::JSONValue;

namespace {

std::string compact(const JSONValue& value)
{
    TrevixKit::JSONWriter::Options options;
    options.escapeSlashes = false;
    return TrevixKit::JSONWriter::write(value, options);
}

// A member that is missing or null is absent; another type makes the line unreadable.
std::optional<std::string> optionalText(const JSONValue& object, std::string_view key, bool& readable)
{
    const auto* member = object.member(key);
    if (!member || member->isNull())
        return std::nullopt;
    if (!member->asString()) {
        readable = false;
        return std::nullopt;
    }
    return *member->asString();
}

} // namespace

std::map<std::string, std::vector<std::string>> Question::values() const
{
    std::map<std::string, std::vector<std::string>> map;
    if (!attributes)
        return map;
    for (const auto& line : *attributes) {
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        map[line.substr(0, equals)].push_back(line.substr(equals + 1));
    }
    return map;
}

std::optional<std::string> Question::value(std::string_view key) const
{
    const auto map = values();
    const auto found = map.find(std::string(key));
    if (found == map.end() || found->second.empty())
        return std::nullopt;
    return found->second.back();
}

std::string Question::encode() const
{
    JSONObject object;
    object.set("token", token);
    object.set("kind", kind == Kind::prompt ? "prompt" : "credential");
    if (prompt)
        object.set("prompt", *prompt);
    if (operation)
        object.set("operation", *operation);
    if (attributes) {
        JSONArray list;
        for (const auto& attribute : *attributes)
            list.emplace_back(attribute);
        object.set("attributes", std::move(list));
    }
    return compact(JSONValue(std::move(object)));
}

std::optional<Question> Question::decode(std::string_view line)
{
    JSONValue value;
    try {
        value = TrevixKit::JSONReader::read(line);
    } catch (const KelvorPlatform::Error&) {
        return std::nullopt;
    }
    const auto* token = value.member("token");
    const auto* kind = value.member("kind");
    if (!token || !token->asString() || !kind || !kind->asString())
        return std::nullopt;
    Question question;
    question.token = *token->asString();
    if (*kind->asString() == "prompt")
        question.kind = Kind::prompt;
    else if (*kind->asString() == "credential")
        question.kind = Kind::credential;
    else
        return std::nullopt;
    bool readable = true;
    question.prompt = optionalText(value, "prompt", readable);
    question.operation = optionalText(value, "operation", readable);
    if (const auto* attributes = value.member("attributes"); attributes && !attributes->isNull()) {
        if (!attributes->asArray())
            return std::nullopt;
        question.attributes.emplace();
        for (const auto& element : *attributes->asArray()) {
            if (!element.asString())
                return std::nullopt;
            question.attributes->push_back(*element.asString());
        }
    }
    if (!readable)
        return std::nullopt;
    return question;
}

std::string Answer::encode() const
{
    JSONObject object;
    object.set("text", text);
    object.set("cancelled", cancelled);
    return compact(JSONValue(std::move(object)));
}

Answer Answer::decode(std::string_view line)
{
    const auto value = TrevixKit::JSONReader::read(line);
    const auto* text = value.member("text");
    const auto* cancelled = value.member("cancelled");
    if (!text || !text->asString() || !cancelled || !cancelled->isBool())
        throw HelperError::badAnswer();
    return Answer {*text->asString(), *cancelled->asBool()};
}

std::string HelperError::description() const
{
    switch (m_kind) {
    case Kind::connect: {
        auto text = KelvorPlatform::tr("The askpass link could not connect: %1.");
        if (auto at = text.find("%1"); at != std::string::npos)
            text.replace(at, 2, std::strerror(m_errno));
        return text;
    }
    case Kind::noSocket:
        return KelvorPlatform::tr("The askpass socket path is too long.");
    case Kind::badAnswer:
        return KelvorPlatform::tr("The askpass link gave no answer.");
    }
    return {};
}

Answer ask(const Question& question, const std::string& socketPath)
{
    KelvorPlatform::FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0)
        throw HelperError::connect(errno);
    const auto address = unixAddress(socketPath);
    if (!address)
        throw HelperError::noSocket();
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0)
        throw HelperError::connect(errno);
    writeLine(socket.get(), question.encode());
    const auto line = readLine(socket.get(), lineLimit);
    if (!line)
        throw HelperError::badAnswer();
    return Answer::decode(*line);
}

int runHelper(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment,
              const std::function<KelvorPlatform::Bytes()>& input, const std::function<void(std::string_view)>& output)
{
    const auto socketPath = environment.find(std::string(socketVariable));
    if (socketPath == environment.end())
        return 1;
    Question question;
    if (const auto token = environment.find(std::string(tokenVariable)); token != environment.end())
        question.token = token->second;
    if (!arguments.empty() && arguments[0] == "credential") {
        question.kind = Question::Kind::credential;
        question.operation = arguments.size() > 1 ? arguments[1] : std::string();
        const auto bytes = input();
        const auto text = KelvorPlatform::repairedUTF8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        question.attributes.emplace();
        std::size_t start = 0;
        while (start <= text.size()) {
            const auto end = text.find('\n', start);
            auto line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!line.empty())
                question.attributes->push_back(std::move(line));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    } else {
        question.kind = Question::Kind::prompt;
        question.prompt = arguments.empty() ? std::string() : arguments[0];
    }
    try {
        const auto answer = ask(question, socketPath->second);
        if (answer.cancelled)
            return 1;
        output(answer.text);
        return 0;
    } catch (const KelvorPlatform::Error&) {
        return 1;
    }
}

} // namespace AskPass
