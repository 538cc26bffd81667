#pragma once
// How a platform request is signed and written: the signing text over the unencoded query items,
// its SHA-1 digest, and the two encodings of values (query values as GBK bytes, body values as
// UTF-8 bytes).
#include <string>
#include <string_view>

#include "shoplink/client/name_value_list.h"

namespace orvanta::shoplink::client {

// One item of the signing text: name=value, wrapped in double quotes (inner ones doubled) when it
// holds a blank, a control character, a double quote or "&".
std::string SigningItem(std::string_view name, std::string_view value);

// The items joined with "&", then "," and the key. UTF-8, as the items are.
std::string SigningText(const NameValueList& items, std::string_view key);

// The signature of a signing text: SHA-1 of its GBK bytes, 40 uppercase hexadecimal digits.
std::string SignatureOf(std::string_view signingTextUtf8);

// A query value: its GBK bytes, letters, digits and * @ . _ - $ ! ' ( ) as they are, a blank as
// "+", every other byte as %XX.
std::string EncodeQueryValue(std::string_view utf8);

// A body value: its UTF-8 bytes, letters, digits and - _ . ~ as they are, every other byte as
// %XX (so "&", "=" and "+" in a value reach the platform as written).
std::string EncodeBodyValue(std::string_view utf8);

// The body of a form post: name=encoded value, joined with "&"; empty for an empty list.
std::string FormBody(const NameValueList& fields);

}  // namespace orvanta::shoplink::client
