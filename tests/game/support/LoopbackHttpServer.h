#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A tiny HTTP server on the loopback interface for the tests of outside services: it answers
// every request with the reply the test set, or with nothing at all while it is silent (the
// connection is then held open until the server goes). It writes down each request's first
// line.
class LoopbackHttpServer
{
public:
    // Listens on a free port of 127.0.0.1.
    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // "http://127.0.0.1:<port>".
    std::string address() const;
    // A whole HTTP reply: status line, headers and body.
    static std::string reply(int status, const std::string& body, const std::string& headers = std::string());
    // Answers the next requests with these bytes; or holds them without an answer.
    void answer(const std::string& bytes);
    void beSilent();
    // The first lines of the requests so far ("GET /path HTTP/1.1").
    std::vector<std::string> requests() const;

    // A port of 127.0.0.1 on which nothing listens.
    static int closedPort();

private:
    void serve();

    int _socket = -1;
    int _port = 0;
    std::atomic<bool> _stopping{false};
    mutable std::mutex _mutex;
    std::string _answer;
    bool _silent = false;
    std::vector<std::string> _requests;
    std::vector<int> _held;
    std::thread _thread;
};
