/*
 * Opens TCP sockets on 127.0.0.1. listen_on_loopback binds to port 0 so the kernel picks a free
 * port, reads the chosen number back with getsockname and returns the listening socket.
 * free_loopback_port reports only that number, dropping its handle on return. port_accepts tells
 * whether a connect to a port succeeds.
 */
#include "tests/support/free_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace lexomir::testing {
namespace {

sockaddr_in loopback_address(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  return address;
}

}  // namespace

UniqueFd listen_on_loopback(int& port) {
  // port is set to 0 first, so it stays 0 on every early return and a caller can test either the
  // handle or the number.
  port = 0;
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return {};
  int yes = 1;
  ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address = loopback_address(0);
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return {};
  if (::listen(fd.get(), 64) != 0) return {};
  socklen_t length = sizeof address;
  if (::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) return {};
  port = ntohs(address.sin_port);
  return fd;
}

int free_loopback_port() {
  int port = 0;
  UniqueFd fd = listen_on_loopback(port);
  return fd.valid() ? port : 0;
}

bool port_accepts(int port) {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return false;
  sockaddr_in address = loopback_address(port);
  return ::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

}  // namespace lexomir::testing
