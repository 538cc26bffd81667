// Load driver for the gateway: N device connections, each sending M requests one after another,
// checking that every request gets exactly one answer, in order, for its own command.
//
//   gateway_load --port 7990 --connections 32 --requests 2000 --mix check
//   gateway_load --echo --connections 32 --requests 2000   (a minimal loopback echo server that
//       answers every request with a fixed answer of the gateway's size: the ceiling to compare
//       with)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "device_connection.h"
#include "device_request.h"

using namespace orvanta::devclient;
using Clock = std::chrono::steady_clock;
constexpr int kOn = 1;

namespace {

struct Options {
  int port = 7990;
  int connections = 32;
  int requests = 2000;
  std::vector<std::string> mix = {"check"};
  bool echo = false;
  std::string uidPrefix = "LOAD";
  std::string tableOffset = "0101";
};

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::stringstream in(s);
  for (std::string part; std::getline(in, part, sep);) {
    if (!part.empty()) out.push_back(part);
  }
  return out;
}

// A request of the mix for connection `c`, request `i`. Table commands use the connection's own
// table so that connections do not contend for one table.
DeviceRequest MakeRequest(const Options& o, const std::string& cmd, int c, int i) {
  DeviceRequest r;
  r.uid = o.uidPrefix + std::to_string(c);
  r.cmd = cmd;
  r.seq = std::to_string(i + 1);
  // The demo restaurant's tables: 0101-0116 and 0201-0208.
  const int t = c % 24;
  char table[32];
  std::snprintf(table, sizeof table, "%02d%02d", t < 16 ? 1 : 2, t < 16 ? t + 1 : t - 15);
  auto add = [&](std::string name, std::string value) {
    Field f;
    f.name = std::move(name);
    f.value = std::move(value);
    r.fields.push_back(std::move(f));
  };
  if (cmd == "check") {
    add("param1", "");
    add("pcname", "load");
  } else if (cmd == "login") {
    add("f1", "001");
    add("f2", "1111");
    add("openuid", "load-" + std::to_string(c));
  } else if (cmd == "deskstate") {
    add("f1", "01");
    add("f2", "");
  } else if (cmd == "opendesk") {
    add("f1", "001");
    Field group;
    group.name = "desk";
    for (std::string v : {std::string(table), std::string("2"), std::string("001")}) {
      Field child;
      child.name = "f" + std::to_string(group.children.size() + 1);
      child.value = v;
      group.children.push_back(child);
    }
    r.fields.push_back(group);
  } else if (cmd == "call") {
    add("f1", "001");
    add("f2", table);
    add("param1", "water");
  }
  return r;
}

// The answer's cmd attribute must be the request's own command (or "ack" for an error answer,
// which still counts as this request's answer).
bool AnswerMatches(const std::string& answer, const std::string& cmd) {
  return answer.find("cmd=\"" + cmd + "\"") != std::string::npos ||
         answer.find("cmd=\"ack\"") != std::string::npos;
}

struct Totals {
  std::atomic<long> answered{0};
  std::atomic<long> missing{0};
  std::atomic<long> mismatched{0};
  std::atomic<long> errors{0};
  std::mutex latencyMutex;
  std::vector<double> latenciesMs;
};

void RunConnection(const Options& o, int c, Totals& totals) {
  DeviceConnection conn;
  if (!conn.Connect("127.0.0.1", o.port, std::chrono::seconds(10)).empty()) {
    totals.missing += o.requests;
    return;
  }
  std::vector<double> local;
  local.reserve(o.requests);
  for (int i = 0; i < o.requests; ++i) {
    const std::string& cmd = o.mix[(c + i) % o.mix.size()];
    const std::string bytes = BuildRequest(MakeRequest(o, cmd, c, i), Encoding::Gbk);
    const auto start = Clock::now();
    if (!conn.Send(bytes)) {
      totals.missing += o.requests - i;
      return;
    }
    auto answer = conn.ReadAnswer(false, std::chrono::seconds(60));
    if (!answer) {
      totals.missing += o.requests - i;
      return;
    }
    local.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    ++totals.answered;
    if (!AnswerMatches(*answer, cmd)) ++totals.mismatched;
    if (answer->find("errorflag") != std::string::npos) ++totals.errors;
  }
  std::lock_guard lock(totals.latencyMutex);
  totals.latenciesMs.insert(totals.latenciesMs.end(), local.begin(), local.end());
}

// The comparison server: reads requests, answers each complete one with a fixed answer.
int StartEchoServer(int* port, std::vector<std::thread>* threads, std::atomic<bool>* stop) {
  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(listener, 128);
  socklen_t len = sizeof addr;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  *port = ntohs(addr.sin_port);
  threads->emplace_back([listener, threads, stop] {
    std::vector<std::thread> served;
    while (!*stop) {
      int fd = ::accept(listener, nullptr, nullptr);
      if (fd < 0) break;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &kOn, sizeof kOn);
      served.emplace_back([fd] {
        const std::string answer =
            "<?xml version=\"1.0\" encoding=\"GBK\" ?>\r\n<orvanta ack=\"0\" cmd=\"check\"><data>"
            "<time year=\"2026\" mon=\"12\" day=\"12\" hour=\"21\" min=\"00\" sec=\"00\"/><opt/>"
            "</data></orvanta>\r\n";
        std::string buffer;
        char chunk[65536];
        for (;;) {
          ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
          if (n <= 0) break;
          buffer.append(chunk, static_cast<std::size_t>(n));
          std::size_t end;
          while ((end = buffer.find("</orvanta>")) != std::string::npos) {
            buffer.erase(0, end + 10);
            ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
          }
        }
        ::close(fd);
      });
    }
    for (auto& t : served) t.join();
  });
  return listener;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&] { return std::string(i + 1 < argc ? argv[++i] : ""); };
    if (a == "--port")
      o.port = std::stoi(next());
    else if (a == "--connections")
      o.connections = std::stoi(next());
    else if (a == "--requests")
      o.requests = std::stoi(next());
    else if (a == "--mix")
      o.mix = Split(next(), ',');
    else if (a == "--uid-prefix")
      o.uidPrefix = next();
    else if (a == "--echo")
      o.echo = true;
    else {
      std::cerr << "usage: gateway_load [--port P] [--connections N] [--requests M] "
                   "[--mix check,login,...] [--uid-prefix TEXT] [--echo]\n";
      return 2;
    }
  }
  std::atomic<bool> stop{false};
  std::vector<std::thread> serverThreads;
  int listener = -1;
  if (o.echo) listener = StartEchoServer(&o.port, &serverThreads, &stop);

  Totals totals;
  const auto start = Clock::now();
  std::vector<std::thread> clients;
  for (int c = 0; c < o.connections; ++c)
    clients.emplace_back(RunConnection, std::cref(o), c, std::ref(totals));
  for (auto& t : clients) t.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

  if (o.echo) {
    stop = true;
    ::shutdown(listener, SHUT_RDWR);
    ::close(listener);
    for (auto& t : serverThreads) t.join();
  }

  std::vector<double>& lat = totals.latenciesMs;
  std::sort(lat.begin(), lat.end());
  auto pct = [&](double p) {
    return lat.empty() ? 0.0 : lat[std::min(lat.size() - 1, std::size_t(p * lat.size()))];
  };
  const long expected = long(o.connections) * o.requests;
  std::printf("%s: %d connections x %d requests (%s)\n", o.echo ? "echo server" : "gateway",
              o.connections, o.requests,
              [&] {
                std::string m;
                for (auto& x : o.mix) m += (m.empty() ? "" : ",") + x;
                return m;
              }()
                  .c_str());
  std::printf("answered %ld of %ld, missing %ld, out of order or foreign %ld, error answers %ld\n",
              totals.answered.load(), expected, totals.missing.load(), totals.mismatched.load(),
              totals.errors.load());
  std::printf("rate %.0f requests/s, latency median %.3f ms, p99 %.3f ms, %.2f s in all\n",
              totals.answered / seconds, pct(0.5), pct(0.99), seconds);
  return (totals.answered == expected && totals.mismatched == 0) ? 0 : 1;
}
