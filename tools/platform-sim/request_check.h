#pragma once
// The platform's side of a signed request: reading the query and form texts, and checking
// msg_sign. Written from the platform's signing rule, apart from shoplink's client.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform_sim {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Splits "a=1&b=2" into its fields, in order, decoding %XX and "+" (as a blank). The bytes are
// kept as they decode: query values are GBK, body values UTF-8.
Fields DecodeForm(std::string_view text);

// The value of the first field with that name, empty when none.
std::string FieldValue(const Fields& fields, std::string_view name);

// Checks a request's query fields against the store id and the shared key: msg_sign must be the
// last field and equal the uppercase hex SHA-1 of the other fields (sorted ignoring case, joined
// with "&", an item with a blank, control character, double quote or "&" in double quotes), a
// comma and the key, all in GBK. Also msid must be the store id and signtype "sha1". The empty
// string when it holds, else why not.
std::string CheckSignature(const Fields& query, std::string_view storeId, std::string_view key);

}  // namespace platform_sim
