// SSocketPair: two connected local stream sockets, closed with the object.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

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
