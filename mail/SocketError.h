#pragma once

#include <string>

namespace mail {

// Users and support know sockets failures by their Winsock numbers (10061 is
// a refused connection), so POSIX errors are reported under those numbers.
namespace winsock {

constexpr int WSAEINTR = 10004;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAHOST_NOT_FOUND = 11001;
constexpr int WSATRY_AGAIN = 11002;
constexpr int WSANO_RECOVERY = 11003;
constexpr int WSANO_DATA = 11004;

// The Winsock number of an errno value. Winsock numbered the Berkeley errors
// 10000 + their BSD number; an errno without a Winsock twin keeps the same
// form with the local number, so it is still told apart.
int CodeFromErrno(int error);
// The Winsock number of a getaddrinfo() result.
int CodeFromLookup(int gaiError);

// "Winsock Error No. " and the number, followed by a short description when
// the number is one we know.
std::string ErrorText(int code);

} // namespace winsock
} // namespace mail
