#pragma once
// What a table's guests do from a tablet: share the table's dishes (`share`, front-desk code
// FENX), open the table's QR-code page (`game`, GAME) and evaluate the meal (`pingj`, KHPJ).
namespace orvanta::waiterhub::protocol {
class CommandContext;
}

namespace orvanta::waiterhub::commands {

void ShareDishs(protocol::CommandContext& ctx);
void GameCode(protocol::CommandContext& ctx);
void CustomerEval(protocol::CommandContext& ctx);

// The longest free text (a suggestion, what is shared) the T-file carries; the rest is cut.
inline constexpr int kMaxFreeTextBytes = 1000;

}  // namespace orvanta::waiterhub::commands
