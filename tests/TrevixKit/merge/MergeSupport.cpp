/*
 * Joins ready-made JSON member text into one request file, with further item members after the
 * request if given.
 */
#include "MergeSupport.h"

namespace KtTest {

std::string requestFile(const std::string& requestMembersJSON, const std::string& itemMembersJSON)
{
    std::string text = R"({"name": "Get user", "id": "r1", "request": {)" + requestMembersJSON + "}";
    if (!itemMembersJSON.empty())
        text += ", " + itemMembersJSON;
    return text + "}";
}

} // namespace KtTest
