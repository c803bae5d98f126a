// Watching the X events of one kind as the program takes them in.
#pragma once
#include <QAbstractNativeEventFilter>
#include <cstdint>

namespace panyon::qt {

// Sees every X event of one kind (its response type, whether the server or a client sent it)
// before the toolkit does, from the moment it is made until it goes. The toolkit still gets
// each of them.
class XEventWatch : public QAbstractNativeEventFilter {
public:
    explicit XEventWatch(std::uint8_t responseType);
    ~XEventWatch() override;
    XEventWatch(const XEventWatch&) = delete;
    XEventWatch& operator=(const XEventWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) final;

protected:
    // One event of the kind, as xcb hands it over (an xcb_generic_event_t and what follows).
    virtual void seen(const void* event) = 0;

private:
    std::uint8_t responseType_;
};

}  // namespace panyon::qt
