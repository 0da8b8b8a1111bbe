// The socket poller over epoll and an eventfd; the ready count over a
// counting eventfd.
#include "platform/socketpoller.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

namespace {
constexpr int kWaitBatch = 256;
}

CSocketPoller::CSocketPoller() {
    m_nPoll = epoll_create1(EPOLL_CLOEXEC);
    m_nWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_nPoll >= 0 && m_nWake >= 0) {
        struct epoll_event event = {};
        event.events = EPOLLIN;
        event.data.fd = m_nWake;
        if (epoll_ctl(m_nPoll, EPOLL_CTL_ADD, m_nWake, &event) != 0) {
            close(m_nWake);
            m_nWake = -1;
        }
    }
}

CSocketPoller::~CSocketPoller() {
    if (m_nPoll >= 0) close(m_nPoll);
    if (m_nWake >= 0) close(m_nWake);
}

bool CSocketPoller::Add(Socket s, EWatch eWatch) {
    if (!IsOpen() || s < 0) return false;
    struct epoll_event event = {};
    // An exclusive watch takes no other event than input.
    switch (eWatch) {
        case EWatch::kInput: event.events = EPOLLIN | EPOLLRDHUP; break;
        case EWatch::kInputOneWaker: event.events = EPOLLIN | EPOLLEXCLUSIVE; break;
        case EWatch::kRoom: event.events = EPOLLOUT; break;
    }
    event.data.fd = s;
    return epoll_ctl(m_nPoll, EPOLL_CTL_ADD, s, &event) == 0;
}

void CSocketPoller::Remove(Socket s) {
    if (IsOpen() && s >= 0) epoll_ctl(m_nPoll, EPOLL_CTL_DEL, s, nullptr);
}

int CSocketPoller::Wait(Socket* aReady, int nMax, int nMs) {
    if (!IsOpen() || nMax <= 0) return -1;
    struct epoll_event aEvents[kWaitBatch];
    int n;
    do {
        n = epoll_wait(m_nPoll, aEvents, nMax < kWaitBatch ? nMax : kWaitBatch, nMs);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return -1;
    int nReady = 0;
    for (int i = 0; i < n; i++) {
        if (aEvents[i].data.fd == m_nWake) {
            eventfd_t nCount;
            (void)!eventfd_read(m_nWake, &nCount);
            continue;
        }
        aReady[nReady++] = aEvents[i].data.fd;
    }
    return nReady;
}

void CSocketPoller::Wake() {
    if (m_nWake >= 0) (void)!eventfd_write(m_nWake, 1);
}

CReadyCount::CReadyCount() { m_nFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK | EFD_SEMAPHORE); }

CReadyCount::~CReadyCount() {
    if (m_nFd >= 0) close(m_nFd);
}

void CReadyCount::Post() {
    if (m_nFd >= 0) (void)!eventfd_write(m_nFd, 1);
}

bool CReadyCount::TakeOne() {
    eventfd_t nOne;
    return m_nFd >= 0 && eventfd_read(m_nFd, &nOne) == 0;
}
