// Relays one question of git or ssh to the running application and prints its answer.
#include <askpass/AskPass.h>

#include <cerrno>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

extern char** environ;

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::map<std::string, std::string> environment;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string text(*entry);
        const auto equals = text.find('=');
        if (equals != std::string::npos)
            environment.emplace(text.substr(0, equals), text.substr(equals + 1));
    }
    // Standard input is read only for a credential question, to its end.
    auto input = [] {
        KelvorPlatform::Bytes bytes;
        char buffer[4096];
        for (;;) {
            const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                return bytes;
            bytes.insert(bytes.end(), buffer, buffer + count);
        }
    };
    auto output = [](std::string_view text) {
        std::size_t written = 0;
        while (written < text.size()) {
            const ssize_t count = ::write(STDOUT_FILENO, text.data() + written, text.size() - written);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                return;
            written += static_cast<std::size_t>(count);
        }
    };
    return AskPass::runHelper(arguments, environment, input, output);
}
