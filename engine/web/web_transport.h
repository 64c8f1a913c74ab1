#pragma once
// The backends behind WebRequest: one for the network (libcurl on the desktop, the browser's Fetch
// in the browser build) and one for local files. Both finish requests only from Poll, so every
// request completes in a frame after it was sent.
#include <cstddef>

#include "engine/web/web_request.h"

namespace Engine {

class WebTransport {
public:
    virtual ~WebTransport() = default;
    virtual void Start(const WebRequestPtr& request) = 0;
    virtual void Abort(const WebRequest* request) = 0;
    virtual void AbortAll() = 0;
    virtual void Poll() = 0;
    virtual size_t active() const = 0;
};

WebTransport& NetworkTransport();
WebTransport& LocalFileTransport();

}  // namespace Engine
