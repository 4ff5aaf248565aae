#include "mail/MailBase.h"

#include "mail/MailError.h"
#include "mail/SocketError.h"
#include "platform/Stream.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace mail {

namespace {

using namespace std::chrono_literals;

// The longest the component waits without yielding.
constexpr auto Slice = 50ms;

[[noreturn]] void failSocket(int error) {
    throw ESocketError(winsock::ErrorText(winsock::CodeFromErrno(error)));
}

// getaddrinfo() cannot be interrupted, so it runs on a thread of its own
// that the component can leave behind on time-out or Cancel; the thread
// then finishes on its own and frees the shared state.
struct Lookup {
    // The release store to done publishes the plain fields below it, so they may be read only
    // after an acquire load has returned true.
    std::atomic<bool> done{false};
    int result = 0;
    int error = 0;
    std::uint32_t address = 0;
};

std::shared_ptr<Lookup> startLookup(const std::string& host) {
    auto lookup = std::make_shared<Lookup>();
    // The thread holds its own copies of the pointer and the host name and touches nothing of the
    // component, which may be gone by then.
    std::thread([lookup, host] {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        lookup->result = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
        // errno belongs to the thread, so it is saved here and put back by Resolve in the caller's
        // thread.
        lookup->error = errno;
        if (lookup->result == 0) {
            // The hints ask for AF_INET only, which makes this cast valid. The first address found
            // is used.
            lookup->address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
            ::freeaddrinfo(found);
        }
        lookup->done.store(true, std::memory_order_release);
    }).detach();
    return lookup;
}

} // namespace

TServerAddress ParseServerAddress(const std::string& text) {
    // "mail:2525" yields host "mail" and port 2525; plain "mail" yields port 0, meaning that none
    // was named.
    std::size_t colon = text.find(':');
    // Two colons or more are an IPv6 address, which has no port here.
    if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos)
        return {text, 0};
    const char* digits = text.data() + colon + 1;
    const char* end = text.data() + text.size();
    std::uint16_t port = 0;
    auto [stop, error] = std::from_chars(digits, end, port);
    // This rejects "mail:", trailing text as in "mail:25x" and values too large for 16 bits such
    // as 70000. An explicit 0 is refused because it already stands for no port.
    if (error != std::errc() || stop != end || port == 0)
        throw EMailError("Invalid port in the mail server address: " + text);
    return {text.substr(0, colon), port};
}

TMailBase::~TMailBase() {
    Close();
    if (!TranscriptFile.empty()) {
        try {
            SaveTranscript(TranscriptFile);
        } catch (const std::exception&) {
            // A destructor cannot report; the session itself is unaffected.
        }
    }
}

// Both flags stay set until this call, and while either is set WaitFor aborts at once.
void TMailBase::ResetFlags() {
    canceled_ = false;
    timedOut_ = false;
}

void TMailBase::Cancel() {
    // Nothing is interrupted here. The flag takes effect at the next check in WaitFor or FindPort.
    canceled_ = true;
}

// Name and port are settled before the socket is created, as either step may throw. Non-blocking
// mode is what makes connect, send and recv return early so that WaitFor can do the waiting.
void TMailBase::Connect() {
    Resolve();
    port_ = FindPort();
    Close();
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket_ < 0) failSocket(errno);
}

void TMailBase::Close() {
    if (socket_ < 0) return;
    ::close(socket_);
    // -1 marks the closed state, which makes a repeated Close harmless and lets the other methods
    // detect a missing socket.
    socket_ = -1;
}

void TMailBase::Resolve() {
    in_addr dotted{};
    // A dotted address needs no lookup, so no thread is started for it.
    if (::inet_pton(AF_INET, Server.c_str(), &dotted) == 1) {
        address_ = dotted.s_addr;
    } else {
        StartTiming();
        auto lookup = startLookup(Server);
        // A negative descriptor makes WaitFor test the predicate instead of polling a socket.
        Wait wait = WaitFor(-1, 0, [&] { return lookup->done.load(std::memory_order_acquire); });
        StopTiming();
        if (wait == Wait::Aborted) {
            if (timedOut_) throw ETimedOutError();
            throw ECanceledError();
        }
        if (lookup->result != 0) {
            errno = lookup->error;
            throw ESocketError(winsock::ErrorText(winsock::CodeFromLookup(lookup->result)));
        }
        // The address stays in network byte order throughout, which is why OpenConnection copies
        // it without conversion.
        address_ = lookup->address;
    }
    char text[INET_ADDRSTRLEN] = {};
    in_addr resolved{address_};
    if (!::inet_ntop(AF_INET, &resolved, text, sizeof text))
        throw EMailError("Error resolving remote host");
    remoteAddress_ = text;
}

std::uint16_t TMailBase::FindPort() {
    // An explicit Port wins, then the system's entry for ServiceName, and DefaultPort comes last.
    // The result is in host byte order, and OpenConnection converts it back.
    if (Port != 0) return Port;
    if (ServiceName.empty()) throw EMailError("Service name is not specified");
    servent entry{};
    servent* found = nullptr;
    char buffer[1024];
    if (::getservbyname_r(ServiceName.c_str(), "tcp", &entry, buffer, sizeof buffer, &found) == 0 &&
        found)
        return ntohs(static_cast<std::uint16_t>(found->s_port));
    if (canceled_) {
        Close();
        throw ECanceledError();
    }
    if (DefaultPort == 0) throw EMailError("Error getting service port");
    return DefaultPort;
}

void TMailBase::OpenConnection() {
    if (socket_ < 0) failSocket(ENOTSOCK);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port_);
    peer.sin_addr.s_addr = address_;
    StartTiming();
    if (::connect(socket_, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
        // EINPROGRESS is the normal answer of a non-blocking connect that has yet to finish.
        if (errno != EINPROGRESS) failSocket(errno);
        if (WaitFor(socket_, POLLOUT) == Wait::Aborted) {
            // A canceled connect reads as the user's Cancel rather than as
            // the interrupted call's error number.
            if (timedOut_) throw ETimedOutError();
            throw ECanceledError();
        }
        // A writable socket shows only that the attempt has ended; SO_ERROR tells whether it
        // succeeded.
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
        if (error != 0) failSocket(error);
    }
    StopTiming();
}

void TMailBase::StartTiming() {
    timing_ = true;
    // The steady clock keeps changes of the system time from stretching or cutting the time-out.
    timingStart_ = std::chrono::steady_clock::now();
}

void TMailBase::Tick() {
    // A TimeOut of zero or less disables the limit. Only full seconds count, so 30 trips once 30
    // seconds have passed.
    if (!timing_ || TimeOut <= 0) return;
    auto ticks = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() -
                                                                  timingStart_)
                     .count();
    if (ticks >= TimeOut) {
        timedOut_ = true;
        timing_ = false;
    }
}

// Flags are tested before each slice, so a Cancel made during Yield is seen before the next wait.
// A socket error also makes poll return a positive count; it counts as Ready and the caller's next
// socket call meets it.
TMailBase::Wait TMailBase::WaitFor(int fd, short events, const std::function<bool()>& ready) {
    for (;;) {
        Tick();
        if (canceled_ || timedOut_) return Wait::Aborted;
        if (fd >= 0) {
            pollfd p{fd, events, 0};
            int n = ::poll(&p, 1, static_cast<int>(Slice.count()));
            if (n > 0) return Wait::Ready;
            if (n < 0 && errno != EINTR) failSocket(errno);
        } else {
            // Testing on both sides of the 5 ms sleep lets a quick lookup finish without a Yield.
            if (ready()) return Wait::Ready;
            std::this_thread::sleep_for(Slice / 10);
            if (ready()) return Wait::Ready;
        }
        Yield();
    }
}

// Returns false when cancelled or timed out, by which time part of the bytes may have gone out.
// The timer is not started here, so a time limit applies only if the caller has set it running.
bool TMailBase::SendAll(std::string_view bytes) {
    if (socket_ < 0) failSocket(ENOTCONN);
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a connection closed by the peer into an error code instead of a
        // SIGPIPE that could end the process.
        ssize_t n = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n >= 0) {
            // The kernel may accept less than offered: if 600 of 1000 bytes go out, the loop
            // continues with the other 400.
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) failSocket(errno);
        if (WaitFor(socket_, POLLOUT) == Wait::Aborted) return false;
    }
    return true;
}

long TMailBase::ReceiveSome(char* buffer, std::size_t size) {
    if (socket_ < 0) failSocket(ENOTCONN);
    for (;;) {
        ssize_t n = ::recv(socket_, buffer, size, 0);
        // Zero is passed on as the end of the stream, which keeps it distinct from -1 for an
        // aborted wait.
        if (n >= 0) return n;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) failSocket(errno);
        if (WaitFor(socket_, POLLIN) == Wait::Aborted) return -1;
    }
}

void TMailBase::SaveTranscript(const std::string& path) const {
    platform::SaveFile file(path);
    for (const std::string& line : transcript_) {
        std::string text = line + "\n";
        file.write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    }
    file.commit();
}

} // namespace mail
