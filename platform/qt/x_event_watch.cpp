/*
 * Registers itself with the application object for as long as it lives, and sifts the native
 * events passing through for those of its response type, which it gives to the derived class.
 */
#include "platform/qt/x_event_watch.h"

#include <QByteArray>
#include <QCoreApplication>
#include <xcb/xcb.h>

namespace panyon::qt {

XEventWatch::XEventWatch(std::uint8_t responseType) : responseType_(responseType)
{
    // The application object must already exist, since its instance is used untested here.
    QCoreApplication::instance()->installNativeEventFilter(this);
}

XEventWatch::~XEventWatch()
{
    if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool XEventWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The high bit only says that a client sent the event.
    if ((event->response_type & ~0x80) == responseType_) seen(message);
    return false;
}

}  // namespace panyon::qt
