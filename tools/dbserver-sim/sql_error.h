#pragma once
// An error as SQL Server reports it: its number, state and severity level travel to the client
// in an ERROR token, so a driver shows the text and number a real server would.
#include <stdexcept>
#include <string>

namespace dbserver_sim {

struct ServerMessage {
  int number = 0;
  int state = 1;
  int level = 16;  // 0-10 information, 11-16 the statement's fault, 17+ the server's
  std::string text;
};

class SqlError : public std::runtime_error {
 public:
  SqlError(int number, int state, int level, const std::string& text)
      : std::runtime_error(text), message_{number, state, level, text} {}
  const ServerMessage& Message() const { return message_; }

 private:
  ServerMessage message_;
};

// "Incorrect syntax near 'x'." (102).
inline SqlError SyntaxError(const std::string& near) {
  return SqlError(102, 1, 15, "Incorrect syntax near '" + near + "'.");
}

}  // namespace dbserver_sim
