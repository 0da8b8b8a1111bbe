// SSocketPair: two connected local stream sockets, closed with the object.
// STcpPair: the same over loopback TCP, with a small receive window on the
// client's end, as a phone on a weak link has.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "hang.h"
#include "platform/socket.h"

struct SSocketPair {
    int a = -1;
    int b = -1;
    SSocketPair() {
        int fds[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
            a = fds[0];
            b = fds[1];
        }
    }
    ~SSocketPair() {
        if (a >= 0) close(a);
        if (b >= 0) close(b);
    }
    SSocketPair(const SSocketPair&) = delete;
    SSocketPair& operator=(const SSocketPair&) = delete;
};

struct STcpPair {
    Socket listener = CreateListener(0, 0);
    Socket client = CreateTcpSocket();
    Socket server = kInvalidSocket;
    STcpPair() {
        const int nSmall = 4096;
        setsockopt(client, SOL_SOCKET, SO_RCVBUF, &nSmall, sizeof nSmall);
        if (!ListenOn(listener, 4)) return;
        struct sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(GetBoundPort(listener)));
        if (ConnectWithTimeout(client, reinterpret_cast<struct sockaddr*>(&address), sizeof address,
                               HangMs()) == 0)
            server = AcceptConnection(listener);
    }
    ~STcpPair() {
        CloseSocket(server);
        CloseSocket(client);
        CloseSocket(listener);
    }
    STcpPair(const STcpPair&) = delete;
    STcpPair& operator=(const STcpPair&) = delete;
};
