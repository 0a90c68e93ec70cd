#include <TrevixKit/ai/AISpace.h>
#include <TrevixKit/model/KeyValue.h>

namespace TrevixKit {

AIJSON AISpace::rowObject(const KeyValue& row)
{
    AIJSON::Object members;
    members.emplace_back("key", AIJSON::string(row.key));
    if (row.isFile())
        members.emplace_back("file", AIJSON::string(row.src.value_or("")));
    else
        members.emplace_back("value", AIJSON::string(row.value));
    if (!row.isEnabled)
        members.emplace_back("enabled", AIJSON::boolean(false));
    return AIJSON::object(std::move(members));
}

} // namespace TrevixKit
