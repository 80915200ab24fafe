#pragma once

#include <glib-object.h>
#include <memory>
#include <type_traits>
#include <utility>

namespace quarnet {

// Owns one signal handler of one GObject and disconnects it when it goes away. The instance
// is held weakly: when the instance dies first, GLib has already dropped the handler and
// destroying (or disconnecting) the connection does nothing.
class SignalConnection {
public:
    SignalConnection();
    SignalConnection(gpointer instance, gulong handlerID);
    SignalConnection(SignalConnection&& other) noexcept;
    SignalConnection& operator=(SignalConnection&& other) noexcept;
    SignalConnection(const SignalConnection&) = delete;
    SignalConnection& operator=(const SignalConnection&) = delete;
    ~SignalConnection();

    void disconnect();
    // Gives up ownership: the handler stays connected for the rest of the instance's life.
    void release();
    [[nodiscard]] bool isConnected() const;

private:
    GWeakRef instance;
    gulong handlerID = 0;
};

// Whether the handler runs in the normal phase or after the class handler (G_CONNECT_AFTER).
enum class SignalTiming { normal, after };

namespace detail {

// Signals pass gboolean (an int); a C++ bool in the handler's signature is converted at the
// trampoline, never passed through the C calling convention.
template <typename T> using CSignalType = std::conditional_t<std::is_same_v<T, bool>, gboolean, T>;

template <typename Callable> struct CallableSignature;
template <typename R, typename... A> struct CallableSignature<R (*)(A...)> {
    using Type = R(A...);
};
template <typename C, typename R, typename... A> struct CallableSignature<R (C::*)(A...)> {
    using Type = R(A...);
};
template <typename C, typename R, typename... A> struct CallableSignature<R (C::*)(A...) const> {
    using Type = R(A...);
};

template <typename F, typename = void> struct HandlerSignature : CallableSignature<F> {};
template <typename F>
struct HandlerSignature<F, std::void_t<decltype(&F::operator())>>
    : CallableSignature<decltype(&F::operator())> {};

template <typename F, typename Signature> struct SignalTrampoline;
template <typename F, typename R, typename... A> struct SignalTrampoline<F, R(A...)> {
    static CSignalType<R> invoke(CSignalType<A>... arguments, gpointer data) {
        F& handler = *static_cast<F*>(data);
        if constexpr (std::is_void_v<R>) {
            handler(static_cast<A>(arguments)...);
        } else {
            return static_cast<CSignalType<R>>(handler(static_cast<A>(arguments)...));
        }
    }

    static void destroy(gpointer data, GClosure*) { delete static_cast<F*>(data); }
};

// Connects when the signal exists on the instance's type; answers 0 (and connects nothing,
// so the caller still owns data) otherwise.
gulong connectSignalData(gpointer instance, const char* signal, GCallback callback, gpointer data,
                         GClosureNotify destroy, SignalTiming timing);

} // namespace detail

// Connects a C++ callable to a GObject signal. The handler takes exactly the parameters of
// the signal's C callback without the trailing user_data, the instance first, and returns
// what the C callback returns (bool may stand for gboolean):
//     auto connection = connectSignal(view, "load-changed",
//         [this](WebKitWebView* view, WebKitLoadEvent event) { ... });
//     auto failed = connectSignal(view, "load-failed",
//         [](WebKitWebView*, WebKitLoadEvent, const char* uri, GError* error) { return true; });
// The signature is read from the callable's operator() (so generic lambdas do not work).
// The callable is moved to the heap and destroyed with the handler, whichever side ends it.
// It runs inside a C emission, so it must not throw.
template <typename F>
[[nodiscard]] SignalConnection connectSignal(gpointer instance, const char* signal, F&& handler,
                                             SignalTiming timing = SignalTiming::normal) {
    using Handler = std::decay_t<F>;
    using Trampoline =
        detail::SignalTrampoline<Handler, typename detail::HandlerSignature<Handler>::Type>;
    auto stored = std::make_unique<Handler>(std::forward<F>(handler));
    const gulong handlerID =
        detail::connectSignalData(instance, signal, G_CALLBACK(&Trampoline::invoke), stored.get(),
                                  &Trampoline::destroy, timing);
    if (handlerID != 0) {
        // From here on the closure owns the handler and frees it through Trampoline::destroy.
        static_cast<void>(stored.release());
    }
    return SignalConnection(instance, handlerID);
}

} // namespace quarnet
