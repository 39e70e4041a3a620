#pragma once

namespace kaze {

// Transport controls of a playable audio object; each answers whether it worked.
class KSAudioTransportProtocol
{
public:
    virtual ~KSAudioTransportProtocol() = default;
    virtual bool play() = 0;
    virtual bool pause() = 0;
    virtual bool stop() = 0;
    virtual bool rewind() = 0;
};

} // namespace kaze
