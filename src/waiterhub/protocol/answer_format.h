#pragma once
// Text rules of the answers that devices rely on.
#include <string>
#include <string_view>

namespace orvanta::waiterhub::protocol {

// Drops the indentation before elements: wherever nine, six or three blanks are directly followed
// by "<" they are removed, longest run first (each rule once per "<"); everything else, line
// breaks included, is kept.
std::string StripIndentation(std::string_view text);

// Puts a blank between a double quote and a directly following "?>" (the devices' parsers expect
// the declaration as `encoding="GBK" ?>`).
void SpaceBeforeDeclarationEnd(std::string& text);

// The describe text of an error answer (GBK): the message's first 40 bytes without splitting a
// double-byte character; when more follows, a blank and the next bytes up to byte 295 of the
// message (devices break the line at the blank).
std::string DescribeText(std::string_view message);

}  // namespace orvanta::waiterhub::protocol
