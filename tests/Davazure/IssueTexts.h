#pragma once
#include <Davazure/OpenAPIDocument.h>

#include <string>
#include <vector>

namespace DavazureTest {

// The sentences of the document's issues, in order.
std::vector<std::string> issueTexts(const Davazure::OpenAPIDocument& document);

} // namespace DavazureTest
