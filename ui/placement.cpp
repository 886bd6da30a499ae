#include "placement.h"

#include <QGuiApplication>
#include <QMargins>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

namespace drenvik {

namespace {

template <class Reply>
using XcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

template <class Reply>
XcbReply<Reply> Take(Reply* reply) {
    return XcbReply<Reply>(reply, &std::free);
}

// A property of 32-bit items, or nothing when it is missing or of another kind.
std::vector<std::uint32_t> Property32(xcb_connection_t* connection,
                                      xcb_get_property_cookie_t cookie, xcb_atom_t type) {
    const auto reply = Take(xcb_get_property_reply(connection, cookie, nullptr));
    if (reply == nullptr || reply->type != type || reply->format != 32) {
        return {};
    }
    const auto* items = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {items, items + xcb_get_property_value_length(reply.get()) / 4};
}

xcb_get_property_cookie_t AskProperty(xcb_connection_t* connection, xcb_window_t window,
                                      xcb_atom_t property, xcb_atom_t type) {
    return xcb_get_property(connection, 0, window, property, type, 0, 1024);
}

// The window manager's frame round an X11 window that is not mapped yet, from its answer to
// _NET_REQUEST_FRAME_EXTENTS; none without a window manager that answers. The window waits on
// every round trip before it is first shown, so requests that do not hang on each other's
// replies go out together, and the question goes out before it is known whether anybody will
// answer it (sent to the root window it harms nothing).
QMargins X11FrameExtents(xcb_connection_t* connection, xcb_window_t window) {
    constexpr std::array<const char*, 4> names = {"_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED",
                                                  "_NET_REQUEST_FRAME_EXTENTS",
                                                  "_NET_FRAME_EXTENTS"};
    std::array<xcb_intern_atom_cookie_t, names.size()> cookies{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        cookies[i] = xcb_intern_atom(connection, 0,
                                     static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    }
    const xcb_query_tree_cookie_t treeCookie = xcb_query_tree(connection, window);
    std::array<xcb_atom_t, names.size()> atoms{};
    bool interned = true;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto reply = Take(xcb_intern_atom_reply(connection, cookies[i], nullptr));
        interned = interned && reply != nullptr;
        atoms[i] = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }
    const auto tree = Take(xcb_query_tree_reply(connection, treeCookie, nullptr));
    if (!interned || tree == nullptr) {
        return {};
    }
    const auto [check, supported, request, extents] = atoms;
    const xcb_window_t root = tree->root;

    // What a previous showing left may be stale; the answer sets it afresh.
    xcb_delete_property(connection, window, extents);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = request;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    const auto managerCookie = AskProperty(connection, root, check, XCB_ATOM_WINDOW);
    const auto featuresCookie = AskProperty(connection, root, supported, XCB_ATOM_ATOM);

    // A window manager that has gone leaves its properties on the root window; a running one
    // keeps a check window that names itself.
    const auto manager = Property32(connection, managerCookie, XCB_ATOM_WINDOW);
    const auto features = Property32(connection, featuresCookie, XCB_ATOM_ATOM);
    if (manager.size() != 1 ||
        Property32(connection, AskProperty(connection, manager[0], check, XCB_ATOM_WINDOW),
                   XCB_ATOM_WINDOW) != manager ||
        std::find(features.begin(), features.end(), request) == features.end()) {
        return {};
    }

    // The answer takes one turn of the window manager's loop; should it never come, the window
    // is placed as if it had no frame.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
    do {
        const auto values =
            Property32(connection, AskProperty(connection, window, extents, XCB_ATOM_CARDINAL),
                       XCB_ATOM_CARDINAL);
        if (values.size() == 4) {
            // Left, right, top, bottom.
            return {static_cast<int>(values[0]), static_cast<int>(values[2]),
                    static_cast<int>(values[1]), static_cast<int>(values[3])};
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    } while (std::chrono::steady_clock::now() < deadline);
    return {};
}

QMargins FrameExtents(QWidget& window) {
    // Elsewhere the system places windows itself, or there is no frame. The offscreen platform
    // offers the X11 interface too, without a connection.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || x11 == nullptr ||
        x11->connection() == nullptr) {
        return {};
    }
    const QMargins native =
        X11FrameExtents(x11->connection(), static_cast<xcb_window_t>(window.winId()));
    const qreal ratio = window.devicePixelRatioF();
    const auto scaled = [ratio](int pixels) {
        return static_cast<int>(std::lround(pixels / ratio));
    };
    return {scaled(native.left()), scaled(native.top()), scaled(native.right()),
            scaled(native.bottom())};
}

} // namespace

void CentreFrameOnScreen(QWidget& window, const QScreen& screen) {
    const QMargins frame = FrameExtents(window);
    QRect outer(QPoint(), window.size().grownBy(frame));
    outer.moveCenter(screen.availableGeometry().center());
    // The inside's own position, which the window manager keeps and builds the frame round.
    window.setGeometry(QRect(outer.topLeft() + QPoint(frame.left(), frame.top()), window.size()));
}

} // namespace drenvik
