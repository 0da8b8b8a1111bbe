// Small helpers for tests that talk over real sockets: a socket pair fed by
// a writer thread, a one-shot canned server on a loopback port, and a raw
// client that sends bytes and reads until the server closes.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/socket.h"

// Writes pieces into one end of a socket pair, pausing between them; then
// closes its end (or only stops writing when bKeepOpen).
class CPieceWriter {
public:
    CPieceWriter(std::vector<std::string> aPieces, bool bKeepOpen = false, int nPauseMs = 20) {
        int a[2];
        socketpair(AF_UNIX, SOCK_STREAM, 0, a);
        m_nRead = a[0];
        m_nWrite = a[1];
        m_thread = std::thread([this, aPieces, bKeepOpen, nPauseMs] {
            for (const std::string& s : aPieces) {
                (void)!send(m_nWrite, s.data(), s.size(), MSG_NOSIGNAL);
                std::this_thread::sleep_for(std::chrono::milliseconds(nPauseMs));
            }
            if (!bKeepOpen) shutdown(m_nWrite, SHUT_WR);
        });
    }
    ~CPieceWriter() {
        m_thread.join();
        close(m_nRead);
        close(m_nWrite);
    }
    Socket ReadEnd() const { return m_nRead; }

private:
    int m_nRead = -1;
    int m_nWrite = -1;
    std::thread m_thread;
};

// Accepts one connection on a loopback port, reads the request head, sends
// the canned answer and closes.
class CCannedServer {
public:
    explicit CCannedServer(std::string sAnswer) {
        m_nListener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_nListener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(m_nListener, 4);
        socklen_t n = sizeof a;
        getsockname(m_nListener, reinterpret_cast<sockaddr*>(&a), &n);
        m_nPort = ntohs(a.sin_port);
        m_thread = std::thread([this, sAnswer] {
            int s = accept(m_nListener, nullptr, nullptr);
            if (s < 0) return;
            char buf[4096];
            while (m_sRequest.find("\r\n\r\n") == std::string::npos) {
                ssize_t got = recv(s, buf, sizeof buf, 0);
                if (got <= 0) break;
                m_sRequest.append(buf, got);
            }
            (void)!send(s, sAnswer.data(), sAnswer.size(), MSG_NOSIGNAL);
            close(s);
        });
    }
    ~CCannedServer() {
        m_thread.join();
        close(m_nListener);
    }
    int Port() const { return m_nPort; }
    // What the client sent (valid after the client is done).
    const std::string& Request() const { return m_sRequest; }

private:
    int m_nListener = -1;
    int m_nPort = 0;
    std::string m_sRequest;
    std::thread m_thread;
};

// Sends raw bytes to 127.0.0.1:nPort and returns all it reads until close.
// With bHalfClose the client then stops sending, which ends a request
// whose body runs until the close.
inline std::string RawExchange(int nPort, const std::string& sRequest, bool bHalfClose = false) {
    Socket s = ConnectToHost("127.0.0.1", nPort, 2000);
    if (s == kInvalidSocket) return "<no connection>";
    (void)!send(s, sRequest.data(), sRequest.size(), MSG_NOSIGNAL);
    if (bHalfClose) shutdown(s, SHUT_WR);
    std::string out;
    char buf[8192];
    for (;;) {
        if (WaitReadable(s, 15000) != EWaitResult::kReady) break;
        ssize_t n = recv(s, buf, sizeof buf, 0);
        if (n <= 0) break;
        out.append(buf, n);
    }
    close(s);
    return out;
}
