/*
 * Performs one HTTP GET per object on its own thread, using libcurl's multi interface. The
 * constructor starts the thread, and the destructor cancels the request, wakes the thread's poll
 * and joins it. The owner checks done() and then moves the result out with take(). A result is ok
 * only for a 2xx reply within the size limit; in every other case it carries an error text and an
 * empty body.
 */
#include "shell/HttpFetch.h"

#include <curl/curl.h>

#include <mutex>
#include <stdexcept>

namespace zentri {

namespace {

// libcurl's process-wide set-up, once, on the thread that makes the first request.
void startLibcurl()
{
    // If the init throws, std::call_once leaves the flag unset, so the next request tries again.
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw std::runtime_error("libcurl cannot start");
    });
}

struct Body
{
    std::string* text;
    size_t maxBytes;
    bool tooLarge = false;
};

size_t append(char* data, size_t size, size_t count, void* user)
{
    auto* body = static_cast<Body*>(user);
    const size_t length = size * count;
    // For example, with maxBytes 1000, 900 bytes held and a 200-byte chunk, 1100 exceeds 1000.
    // Returning 0 instead of the length makes libcurl fail with a write error.
    if (body->text->size() + length > body->maxBytes) {
        body->tooLarge = true;
        return 0; // ends the transfer with a write error
    }
    body->text->append(data, length);
    return length;
}

} // namespace

HttpFetch::HttpFetch(const std::string& url, const Limits& limits)
    : _url(url)
    , _limits(limits)
{
    startLibcurl();
    // The multi handle exists before the thread starts, so the destructor can always wake and
    // clean it up.
    _multi = curl_multi_init();
    if (_multi == nullptr)
        throw std::runtime_error("libcurl cannot make a request");
    _thread = std::thread([this] { run(); });
}

HttpFetch::~HttpFetch()
{
    // Order matters: set the flag, wake a poll that may wait up to 1000 ms, join, and only then
    // free the multi handle the thread used.
    _cancelled.store(true);
    curl_multi_wakeup(static_cast<CURLM*>(_multi));
    _thread.join();
    curl_multi_cleanup(static_cast<CURLM*>(_multi));
}

HttpFetch::Result HttpFetch::take()
{
    if (!done())
        throw std::logic_error("the request has not ended");
    return std::move(_result);
}

void HttpFetch::run()
{
    CURLM* multi = static_cast<CURLM*>(_multi);
    CURL* easy = curl_easy_init();
    Body body{&_result.body, _limits.maxBytes};
    char message[CURL_ERROR_SIZE] = {};
    CURLcode code = CURLE_FAILED_INIT;
    if (easy != nullptr) {
        curl_easy_setopt(easy, CURLOPT_URL, _url.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        // Only http and https are allowed, on redirects too, with at most three redirects.
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 3L);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, _limits.timeoutMilliseconds);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, message);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, append);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
        curl_multi_add_handle(multi, easy);
        int running = 1;
        // Each pass performs the transfer and then waits up to one second for activity or a
        // wakeup. The loop ends on cancel, on a multi error or when the transfer finishes.
        while (running != 0 && !_cancelled.load()) {
            if (curl_multi_perform(multi, &running) != CURLM_OK)
                break;
            if (running != 0)
                curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        int left = 0;
        // If the loop stopped early, no DONE message is found and code stays CURLE_FAILED_INIT.
        while (CURLMsg* done = curl_multi_info_read(multi, &left)) {
            if (done->msg == CURLMSG_DONE && done->easy_handle == easy)
                code = done->data.result;
        }
    }

    long status = 0;
    if (code == CURLE_OK)
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    // The checks have a set priority: cancel first, then the size limit (whose write error would
    // otherwise show as a libcurl error), then the libcurl error, then the status. A 404 gives
    // "HTTP status 404".
    if (_cancelled.load()) {
        _result.error = "cancelled";
    } else if (body.tooLarge) {
        _result.error = "the reply is larger than " + std::to_string(_limits.maxBytes) + " bytes";
    } else if (code != CURLE_OK) {
        _result.error = message[0] != '\0' ? message : curl_easy_strerror(code);
    } else if (status < 200 || status > 299) {
        _result.error = "HTTP status " + std::to_string(status);
    } else {
        _result.ok = true;
    }
    // A partial body from any failure never reaches the caller.
    if (!_result.ok)
        _result.body.clear();
    if (easy != nullptr) {
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
    }
    // Stored last, with release order, after every write to _result.
    _done.store(true, std::memory_order_release);
}

} // namespace zentri
