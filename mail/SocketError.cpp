/*
 * Translates POSIX socket and resolver failures into Winsock numbers, and those numbers into text
 * for the user. The functions share one constant table, which CodeFromErrno searches by errno and
 * ErrorText by Winsock number. CodeFromLookup works from a switch and turns to CodeFromErrno when
 * the resolver reports a system error. No state is kept between calls.
 */
#include "mail/SocketError.h"

#include <cerrno>
#include <netdb.h>

namespace mail::winsock {

namespace {

// Both searches take the first match, so row order matters when a value appears twice. EPIPE and
// ECONNRESET share 10054, and their texts must stay equal because ErrorText finds just the earlier
// row.
struct Entry {
    int error; // errno, 0 for the numbers that have none
    int code;
    const char* text;
};

// One table for both directions; the texts stand in for the optional string
// library the Windows program read them from.
constexpr Entry Table[] = {
    {EINTR, 10004, "Interrupted function call"},
    {EBADF, 10009, "Bad socket handle"},
    {EACCES, 10013, "Permission denied"},
    {EFAULT, 10014, "Bad address"},
    {EINVAL, 10022, "Invalid argument"},
    {EMFILE, 10024, "Too many open sockets"},
    {EWOULDBLOCK, 10035, "Resource temporarily unavailable"},
    {EINPROGRESS, 10036, "Operation now in progress"},
    {EALREADY, 10037, "Operation already in progress"},
    {ENOTSOCK, 10038, "Socket operation on a non-socket"},
    {EDESTADDRREQ, 10039, "Destination address required"},
    {EMSGSIZE, 10040, "Message too long"},
    {EPROTOTYPE, 10041, "Protocol wrong type for socket"},
    {ENOPROTOOPT, 10042, "Bad protocol option"},
    {EPROTONOSUPPORT, 10043, "Protocol not supported"},
    {ESOCKTNOSUPPORT, 10044, "Socket type not supported"},
    {EOPNOTSUPP, 10045, "Operation not supported"},
    {EPFNOSUPPORT, 10046, "Protocol family not supported"},
    {EAFNOSUPPORT, 10047, "Address family not supported"},
    {EADDRINUSE, 10048, "Address already in use"},
    {EADDRNOTAVAIL, 10049, "Cannot assign requested address"},
    {ENETDOWN, 10050, "Network is down"},
    {ENETUNREACH, 10051, "Network is unreachable"},
    {ENETRESET, 10052, "Network dropped connection on reset"},
    {ECONNABORTED, 10053, "Software caused connection abort"},
    {ECONNRESET, 10054, "Connection reset by peer"},
    {EPIPE, 10054, "Connection reset by peer"},
    {ENOBUFS, 10055, "No buffer space available"},
    {EISCONN, 10056, "Socket is already connected"},
    {ENOTCONN, 10057, "Socket is not connected"},
    {ESHUTDOWN, 10058, "Cannot send after socket shutdown"},
    {ETOOMANYREFS, 10059, "Too many references"},
    {ETIMEDOUT, 10060, "Connection timed out"},
    {ECONNREFUSED, 10061, "Connection refused"},
    {ELOOP, 10062, "Cannot translate name"},
    {ENAMETOOLONG, 10063, "Name too long"},
    {EHOSTDOWN, 10064, "Host is down"},
    {EHOSTUNREACH, 10065, "No route to host"},
    {0, 11001, "Host not found"},
    {0, 11002, "Host not found, or the name server failed; try again"},
    {0, 11003, "Non-recoverable name server error"},
    {0, 11004, "The name has no address"},
};

} // namespace

int CodeFromErrno(int error) {
    // The zero test keeps CodeFromErrno(0) from matching the resolver rows, which carry 0 as their
    // errno; it returns 10000 instead of 11001.
    for (const Entry& e : Table)
        if (e.error == error && e.error != 0) return e.code;
    return 10000 + error;
}

int CodeFromLookup(int gaiError) {
    switch (gaiError) {
    case EAI_NONAME:
        return WSAHOST_NOT_FOUND;
    case EAI_AGAIN:
        return WSATRY_AGAIN;
    case EAI_NODATA:
    case EAI_ADDRFAMILY:
        return WSANO_DATA;
    // The real cause is in errno here, so this must run straight after getaddrinfo(), before
    // another call can overwrite it.
    case EAI_SYSTEM:
        return CodeFromErrno(errno);
    default:
        return WSANO_RECOVERY;
    }
}

std::string ErrorText(int code) {
    std::string text = "Winsock Error No. " + std::to_string(code);
    // A number without a row is still reported: 10001 yields "Winsock Error No. 10001", while
    // 10061 yields "Winsock Error No. 10061: Connection refused".
    for (const Entry& e : Table)
        if (e.code == code) return text + ": " + e.text;
    return text;
}

} // namespace mail::winsock
