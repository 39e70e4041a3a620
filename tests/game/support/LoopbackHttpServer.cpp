/*
 * Runs a small HTTP server on its own thread. The constructor binds a loopback socket, listens and
 * starts serve(), which takes one connection at a time, reads the request head, writes down its
 * first line, then either sends the current answer and closes or, while silent, keeps the
 * connection open. The answer, the silent flag, the request list and the held connections are
 * shared with the test thread under one mutex. _stopping is atomic and is checked between polls,
 * so the destructor can stop the loop, join it, and only then close what is left.
 */
#include "game/support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace {

// A TCP socket bound to a free port of 127.0.0.1; the port is written to *port.
int boundSocket(int* port)
{
    // The zeroed address leaves the port at 0, so bind takes a free port, and getsockname reads
    // back which one. A failed socket() is caught first in the same condition, so bind never sees
    // -1.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no loopback socket");
    *port = ntohs(address.sin_port);
    return fd;
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer()
{
    _socket = boundSocket(&_port);
    if (::listen(_socket, 8) != 0)
        throw std::runtime_error("the loopback socket does not listen");
    // Until a test calls answer, every request gets a 200 with an empty body.
    _answer = reply(200, "");
    // The thread starts last, because serve reads _socket and _answer.
    _thread = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // serve sees the flag at its next loop check. After join only this thread touches _held.
    _stopping = true;
    _thread.join();
    for (const int fd : _held)
        ::close(fd);
    ::close(_socket);
}

std::string LoopbackHttpServer::address() const
{
    return "http://127.0.0.1:" + std::to_string(_port);
}

std::string LoopbackHttpServer::reply(int status, const std::string& body, const std::string& headers)
{
    // reply(404, "no") gives "HTTP/1.1 404 Status\r\nContent-Length: 2\r\nConnection:
    // close\r\n\r\nno". Extra headers go in before the blank line and must end each of their lines
    // with \r\n.
    return "HTTP/1.1 " + std::to_string(status) + " Status\r\nContent-Length: " + std::to_string(body.size())
        + "\r\nConnection: close\r\n" + headers + "\r\n" + body;
}

void LoopbackHttpServer::answer(const std::string& bytes)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _answer = bytes;
    // A new answer also ends silence.
    _silent = false;
}

void LoopbackHttpServer::beSilent()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _silent = true;
}

std::vector<std::string> LoopbackHttpServer::requests() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Returns a copy, so the caller can read it without the lock.
    return _requests;
}

int LoopbackHttpServer::closedPort()
{
    // Binds a free port and closes it without ever listening, so a connection to it is refused
    // unless something else takes the port in the meantime.
    int port = 0;
    ::close(boundSocket(&port));
    return port;
}

void LoopbackHttpServer::serve()
{
    while (!_stopping) {
        pollfd waiting{_socket, POLLIN, 0};
        // The 50 ms timeout bounds how long a stop request waits while no client connects.
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        const int client = ::accept4(_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        // The request's head, up to its blank line.
        std::string head;
        char buffer[1024];
        // Reading stops at the blank line, at 64 KiB, after 2 s without data, or when the peer
        // closes or fails. The head may then be partial or empty.
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            pollfd readable{client, POLLIN, 0};
            if (::poll(&readable, 1, 2000) <= 0)
                break;
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            head.append(buffer, static_cast<size_t>(got));
        }
        // The lock is held through the send, so answer() and beSilent() wait until this client is
        // done.
        std::lock_guard<std::mutex> lock(_mutex);
        // Without a "\r\n", substr takes the whole head, which may be empty.
        _requests.push_back(head.substr(0, head.find("\r\n")));
        if (_silent) {
            // The connection stays open until the destructor closes it.
            _held.push_back(client);
            continue;
        }
        for (size_t sent = 0; sent < _answer.size();) {
            // MSG_NOSIGNAL turns a peer that has gone into an error rather than SIGPIPE. The loop
            // resends the rest after a partial send.
            const ssize_t put = ::send(client, _answer.data() + sent, _answer.size() - sent, MSG_NOSIGNAL);
            if (put <= 0)
                break;
            sent += static_cast<size_t>(put);
        }
        ::close(client);
    }
}
