// SFuzzConnection: a connection that has brought a fuzz input whole, as the
// server reads it: `client` sent the bytes and closed its sending side,
// `server` reads them.  Both ends are closed with the object.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

struct SFuzzConnection {
    // The most a socket pair holds unread: larger inputs are passed over.
    static constexpr size_t kMaxInput = 150000;

    int client = -1;
    int server = -1;

    SFuzzConnection(const uint8_t* pData, size_t nSize) {
        int fds[2];
        if (nSize > kMaxInput || socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return;
        client = fds[0];
        server = fds[1];
        // Room for the input, and for any answer the server sends back.
        int nBuffer = 1 << 20;
        setsockopt(client, SOL_SOCKET, SO_SNDBUF, &nBuffer, sizeof nBuffer);
        setsockopt(server, SOL_SOCKET, SO_SNDBUF, &nBuffer, sizeof nBuffer);
        size_t nSent = 0;
        while (nSent < nSize) {
            const ssize_t n = write(client, pData + nSent, nSize - nSent);
            if (n <= 0) break;
            nSent += static_cast<size_t>(n);
        }
        shutdown(client, SHUT_WR);
    }
    ~SFuzzConnection() {
        if (client >= 0) close(client);
        if (server >= 0) close(server);
    }
    SFuzzConnection(const SFuzzConnection&) = delete;
    SFuzzConnection& operator=(const SFuzzConnection&) = delete;

    bool IsOpen() const { return server >= 0; }
};
