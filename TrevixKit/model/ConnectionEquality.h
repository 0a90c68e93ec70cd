#pragma once
// Comparisons of connections and messages that leave one large part out, without copying the
// rest: an edited message is compared with what was saved on every key.
#include <TrevixKit/model/Connection.h>

namespace TrevixKit {

// Equal in every member but the composed message.
bool sameApartFromMessage(const Connection&, const Connection&);
// Equal in every member but the name.
bool sameApartFromName(const ConnectionMessage&, const ConnectionMessage&);

} // namespace TrevixKit
