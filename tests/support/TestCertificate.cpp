/*
 * Creates a key and certificate on the first call and hands later callers the same file paths. Two
 * function statics carry this, the folder first because the certificate is written into it; if
 * either step throws, the next call tries that step again.
 */
#include <tests/support/TestCertificate.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace KtTest {

namespace {

struct Folder {
    std::filesystem::path path;
    ~Folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

} // namespace

const TestCertificate& TestCertificate::shared()
{
    // The lambda's result is built in place, so no temporary Folder is destroyed and takes the new
    // directory with it.
    static Folder folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "kt-cert-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the string itself.
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder for the test certificate");
        return Folder{pattern};
    }();
    static const TestCertificate certificate = [] {
        TestCertificate made{(folder.path / "cert.pem").string(), (folder.path / "key.pem").string()};
        const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
                                    " -days 2 -subj /CN=127.0.0.1"
                                    " -addext subjectAltName=IP:127.0.0.1,IP:127.0.0.2"
                                    " -keyout '" + made.keyFile + "' -out '" + made.certificateFile +
                                    "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("the openssl command could not make a test certificate");
        return made;
    }();
    return certificate;
}

} // namespace KtTest
