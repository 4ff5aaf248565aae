#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mail {

// POSIX sockets are part of the system, so e-mail is always available.
inline constexpr bool WinsockLoaded = true;

// A mail server as authors write it: "host" or "host:port" (port 0: the
// service's own).
struct TServerAddress {
    std::string host;
    std::uint16_t port = 0;
};
// Throws EMailError for a port that is not a number from 1 to 65535.
TServerAddress ParseServerAddress(const std::string& text);

// One client socket to a mail server: name look-up, service port, connect,
// timed reads and writes, Cancel, and the transcript of the session.
//
// Every wait is a poll() of at most a twentieth of a second, and OnYield is
// called between waits, so the caller's window stays responsive and its
// Cancel button reaches Cancel() while a step is in progress. Each timed
// step gets TimeOut seconds, counted in whole one-second ticks.
class TMailBase {
public:
    TMailBase() = default;
    virtual ~TMailBase();
    TMailBase(const TMailBase&) = delete;
    TMailBase& operator=(const TMailBase&) = delete;

    // Host name or dotted IPv4 address; a dotted address is used without any
    // look-up.
    std::string Server;
    // Seconds for each blocking step; 0 or less never times out.
    int TimeOut = 60;
    // Used when the service name is unknown to the system.
    std::uint16_t DefaultPort = 0;
    // When not 0, used instead of the service's port (test servers, servers
    // on a port of their own).
    std::uint16_t Port = 0;
    // When set, the transcript is written to this file on destruction.
    std::string TranscriptFile;
    // Lets the caller process pending window messages; must not start
    // another operation of this component.
    std::function<void()> OnYield;

    virtual void ResetFlags();
    virtual void Cancel();
    // Resolves the server, finds the port and creates the socket.
    virtual void Connect();
    virtual void Close();
    void OpenConnection();

    bool Canceled() const { return canceled_; }
    bool TimedOut() const { return timedOut_; }
    bool Connected() const { return socket_ >= 0; }
    const std::string& RemoteAddress() const { return remoteAddress_; }
    std::uint16_t RemotePort() const { return port_; }
    // Every command sent outside the body and every reply line received.
    const std::vector<std::string>& Transcript() const { return transcript_; }
    // Writes the transcript to `file`, whole or not at all; raises when it
    // cannot.
    void SaveTranscript(const std::string& file) const;

protected:
    std::string ServiceName;

    void StartTiming();
    void StopTiming() { timing_ = false; }

    // Sends all of bytes, waiting as long as the current timing allows.
    // False when the wait ended by time-out or Cancel; throws ESocketError
    // when the socket fails.
    bool SendAll(std::string_view bytes);
    // Receives what is available (at least one byte) into buffer; 0 at the
    // end of the stream, -1 when the wait ended by time-out or Cancel; throws
    // ESocketError when the socket fails.
    long ReceiveSome(char* buffer, std::size_t size);
    void AddTranscript(std::string line) { transcript_.push_back(std::move(line)); }
    void Yield() {
        if (OnYield) OnYield();
    }

private:
    enum class Wait { Ready, Aborted };
    // Waits for the socket (or, with fd -1, for ready()) until time-out or
    // Cancel.
    Wait WaitFor(int fd, short events, const std::function<bool()>& ready = {});
    void Tick();
    void Resolve();
    std::uint16_t FindPort();

    int socket_ = -1;
    std::uint32_t address_ = 0; // network order
    std::string remoteAddress_;
    std::uint16_t port_ = 0;
    bool canceled_ = false;
    bool timedOut_ = false;
    bool timing_ = false;
    std::chrono::steady_clock::time_point timingStart_;
    std::vector<std::string> transcript_;
};

} // namespace mail
