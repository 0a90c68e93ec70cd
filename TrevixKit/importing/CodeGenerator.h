#pragma once
#include <TrevixKit/execution/ResolvedRequest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TrevixKit {

// The request snippet targets, in the order the code view lists them.
enum class CodeGenerator { curl, http, javascriptFetch, pythonRequests, swiftURLSession };

namespace CodeGeneration {

inline constexpr std::array allCases {CodeGenerator::curl, CodeGenerator::http, CodeGenerator::javascriptFetch,
                                      CodeGenerator::pythonRequests, CodeGenerator::swiftURLSession};
std::string_view rawValue(CodeGenerator);
std::optional<CodeGenerator> generator(std::string_view rawValue);
std::string title(CodeGenerator);

// The snippet that sends the request as resolved: lines joined by line feeds, no final one.
// A pure function of the request; never fails. Any thread.
std::string code(CodeGenerator, const ResolvedRequest& request);

// The headers a snippet writes: the request's, without the builder's own defaults, and for a
// multipart body without Content-Type unless `keepContentType` (the tool writes its own).
std::vector<HTTPHeader> snippetHeaders(const ResolvedRequest& request, bool keepContentType);

} // namespace CodeGeneration
} // namespace TrevixKit
