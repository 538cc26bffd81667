#pragma once
// A client's answer as an XML document, for tests that check its fields.
#include <gtest/gtest.h>

#include <string>

#include <pugixml.hpp>

#include "text/codec.h"
#include "text/gbk_width.h"
#include "waiterhub/protocol/pda_client.h"

namespace orvanta::testing {

// Parses the answer text into `document` (GBK answers are converted for the parser) and returns
// its root element.
inline pugi::xml_node ParseAnswer(const waiterhub::protocol::TPDAClient& client,
                                  pugi::xml_document& document) {
  std::string text = client.AnswerText();
  if (!text::EqualsNoCase(client.AnswerEncoding(), "UTF-8")) text = text::GbkToUtf8(text);
  const pugi::xml_parse_result ok = document.load_string(text.c_str());
  EXPECT_TRUE(ok) << text;
  return document.child("orvanta");
}

}  // namespace orvanta::testing
