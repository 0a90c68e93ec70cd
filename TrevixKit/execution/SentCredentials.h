#pragma once
// Which parts of a request carry a credential: one rule for the fields a redirect to another
// origin leaves behind, the values the console masks and those the AI link hides. Stateless;
// any thread.
#include <TrevixKit/execution/HTTPHeader.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace TrevixKit {

struct ResolvedRequest;

namespace SentCredentials {

// Whether a name (a header, a query key, a variable) reads as a credential's: lower-cased,
// without punctuation, it holds a word such as token, secret, password or apikey, so
// X-Api-Key, X-Access-Token, Private-Token and access_token all do.
bool isSecretName(std::string_view name);

// Whether a header field carries a credential by its name: the common credential fields
// (Authorization, Proxy-Authorization, X-Api-Key, Api-Key, X-Auth-Token) and any field whose
// name is a secret name (Cookie among them).
bool isCredentialHeader(std::string_view name);

// A header's value without a leading "Bearer", "Basic" or "Token" word, trimmed.
std::string withoutAuthWord(std::string_view value);

// The credential values of header fields: those of credential headers, and those of the
// fields named in `alsoNames` (lower case).
std::vector<std::string> headerValues(const std::vector<HTTPHeader>& headers, const std::vector<std::string>& alsoNames = {});

// The credential values a request carries: its credential headers' values, the fields and
// query pairs its authorization added, the values of query pairs with a secret name, and the
// password the address itself holds (user:password@host), which goes out as Basic auth.
std::vector<std::string> values(const ResolvedRequest& request);
// The same for any address and fields (a live connection's): `alsoHeaderNames` lower case,
// `alsoQueryKeys` decoded.
std::vector<std::string> values(std::string_view url, const std::vector<HTTPHeader>& headers,
                                const std::set<std::string>& alsoHeaderNames = {}, const std::set<std::string>& alsoQueryKeys = {});

// A line as the console and a connection's log show it: every occurrence of one of `values`,
// as written and in the forms a URL or a JSON text carries it (percent-encoded, "+" for a
// space, escaped), is one "•" per character of the value, whatever its length. Where two
// occurrences overlap the longer form wins. The result is valid UTF-8.
std::string masked(std::string_view line, const std::vector<std::string>& values);

} // namespace SentCredentials

} // namespace TrevixKit
