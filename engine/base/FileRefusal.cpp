/*
 * Keeps a chain of file readings for each thread: each constructor pushes itself as the innermost
 * reading and each destructor pops it, so readings must end in the reverse order of their making.
 * When a reading ends, one for the same file as its outer reading passes its cuts and refusal up
 * to it. Any other reading logs them once and records the outcome as the thread's last refusal.
 * The said list marks texts already logged elsewhere, so they travel up without being logged
 * again.
 */
#include "base/FileRefusal.h"

#include "base/Log.h"
#include "base/MainThread.h"
#include "base/StringUtils.h"

#include <algorithm>
#include <utility>

namespace kaze {

namespace {

// The innermost reading on this thread, and the refusal said last on it.
thread_local FileReading* t_innermostReading = nullptr;
thread_local FileRefusal t_lastRefusal;

} // namespace

std::string FileRefusal::message() const
{
    return reader + ": " + StringUtils::escapeForMessage(file) + (taken ? ": " : " is refused: ") + reason;
}

FileReading::FileReading(std::string reader, std::string file)
    : _outer(t_innermostReading)
{
    _refusal.reader = std::move(reader);
    _refusal.file = std::move(file);
    // Only an outermost reading clears it; a nested reading of another file overwrites it when it
    // ends with a refusal or a cut.
    if (_outer == nullptr)
        t_lastRefusal = FileRefusal();
    t_innermostReading = this;
}

FileReading::~FileReading()
{
    t_innermostReading = _outer;
    // Files are matched by the name as given, so one file named two ways counts as two.
    if (_outer != nullptr && _outer->file() == _refusal.file) {
        for (std::string& what : _cuts) {
            if (wasSaid(what))
                _outer->cutSaid(std::move(what));
            else
                _outer->cut(std::move(what));
        }
        if (!_refusal.empty()) {
            if (wasSaid(_refusal.reason))
                _outer->refuseSaid(_refusal.reason);
            else
                _outer->refuse(_refusal.reason);
        }
        return;
    }
    for (const std::string& what : _cuts) {
        // A part left out that then refuses the whole file is said once, as the refusal.
        if (what != _refusal.reason && !wasSaid(what))
            log("%s: %s: %s", _refusal.reader.c_str(), StringUtils::escapeForMessage(_refusal.file).c_str(),
                what.c_str());
    }
    if (!_refusal.empty()) {
        if (!wasSaid(_refusal.reason))
            log("%s", _refusal.message().c_str());
        t_lastRefusal = _refusal;
    } else if (!_cuts.empty()) {
        t_lastRefusal = _refusal;
        t_lastRefusal.reason = _cuts.front();
        t_lastRefusal.taken = true;
    }
}

bool FileReading::refuse(std::string reason)
{
    // An empty reason still refuses, with a stock reason, so refused() turns true.
    if (_refusal.reason.empty())
        _refusal.reason = reason.empty() ? std::string("it cannot be read") : std::move(reason);
    return false;
}

void FileReading::cut(std::string what)
{
    // A cut names a kind of cut, not each thing cut; a reader that named each would still say
    // only the first few.
    constexpr size_t kMostCutsSaid = 16;
    // Duplicate texts are dropped and at most 16 distinct cuts are kept; the 17th and later ones
    // are lost silently.
    if (_cuts.size() < kMostCutsSaid && std::find(_cuts.begin(), _cuts.end(), what) == _cuts.end())
        _cuts.push_back(std::move(what));
}

bool FileReading::refuseSaid(std::string reason)
{
    // Marked as said only when it becomes the reason; a later reason is dropped by refuse anyway.
    if (_refusal.reason.empty() && !reason.empty())
        _said.push_back(reason);
    return refuse(std::move(reason));
}

void FileReading::cutSaid(std::string what)
{
    if (std::find(_said.begin(), _said.end(), what) == _said.end())
        _said.push_back(what);
    cut(std::move(what));
}

bool FileReading::requireMainThread()
{
    if (isMainThread())
        return true;
    return refuse("it was asked for on a thread other than the main one: what makes nodes loads on the main "
                  "thread only");
}

bool FileReading::wasSaid(const std::string& text) const
{
    return std::find(_said.begin(), _said.end(), text) != _said.end();
}

const FileRefusal& lastFileRefusal()
{
    return t_lastRefusal;
}

} // namespace kaze
