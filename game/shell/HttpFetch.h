#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>

namespace zentri {

// One HTTP GET on a thread of its own, so that the caller never waits for the network: made on
// the main thread, polled there with done(), its result taken there once it has ended. Only
// http and https are spoken, redirects included; the whole request gives up after a time-out,
// and a body larger than its cap ends it as a failure.
class HttpFetch
{
public:
    struct Limits
    {
        long timeoutMilliseconds = 10000;
        size_t maxBytes = 1024 * 1024;
    };

    struct Result
    {
        // A reply with a 2xx status, read whole.
        bool ok = false;
        std::string body;
        // What went wrong, for the log; empty when ok.
        std::string error;
    };

    // Starts the request.
    HttpFetch(const std::string& url, const Limits& limits);
    // Stops a request still under way at once and waits for its thread.
    ~HttpFetch();
    HttpFetch(const HttpFetch&) = delete;
    HttpFetch& operator=(const HttpFetch&) = delete;

    const std::string& url() const { return _url; }
    // Whether the request has ended; its result is ready from then on.
    bool done() const { return _done.load(std::memory_order_acquire); }
    // The result of an ended request (moved out: take it once).
    Result take();

private:
    void run();

    std::string _url;
    Limits _limits;
    void* _multi = nullptr; // libcurl's multi handle, made and freed on the caller's thread
    std::atomic<bool> _cancelled{false};
    std::atomic<bool> _done{false};
    Result _result; // written by the request's thread before done
    std::thread _thread;
};

} // namespace zentri
