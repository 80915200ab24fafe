#pragma once

#include <sigc++/adaptors/track_obj.h>
#include <sigc++/functors/slot.h>
#include <sigc++/trackable.h>
#include <utility>

namespace quarnet {

template <typename Signature> class TrackedCallback;

// A callable for C signal handlers and GLib/WebKit completions that reaches into the
// controller only while the controller lives: it holds a sigc slot tracking the controller,
// and once the controller is gone a call does nothing and answers R(). Its operator() is not
// a template, so connectSignal can read the signal's signature from it.
template <typename R, typename... Arguments> class TrackedCallback<R(Arguments...)> {
public:
    template <typename F>
    TrackedCallback(sigc::trackable& owner, F&& callback)
        : slot(sigc::track_obj(std::forward<F>(callback), owner)) {}

    R operator()(Arguments... arguments) const { return slot(arguments...); }

private:
    sigc::slot<R(Arguments...)> slot;
};

} // namespace quarnet
