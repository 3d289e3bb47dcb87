// How a thread's call channel gets the attention of its owner thread's event loop. The window
// side implements it over Qt's event loop; plain C++ code and tests may run without one and
// serve the channel themselves.
#pragma once

namespace quillmark {

class TMainThreadDispatcher {
public:
    virtual ~TMainThreadDispatcher() = default;
    // Asks the owner thread's event loop to serve the channel soon. Called from any thread; must
    // not block and must not run the calls itself.
    virtual void Wake() = 0;
};

} // namespace quillmark
