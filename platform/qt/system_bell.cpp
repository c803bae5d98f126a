#include "platform/qt/system_bell.h"

#include <QApplication>
#include <canberra.h>

namespace panyon::qt {

SystemBell::SystemBell()
{
    if (ca_context_create(&context_) != CA_SUCCESS) {
        context_ = nullptr;
        return;
    }
    ca_context_change_props(context_, CA_PROP_APPLICATION_NAME, "ぱにょんげえむ", CA_PROP_APPLICATION_ID,
                            "io.github.panyongame.panyongame", nullptr);
}

SystemBell::~SystemBell()
{
    if (context_ != nullptr) ca_context_destroy(context_);
}

void SystemBell::ring()
{
    if (context_ != nullptr) {
        const int played = ca_context_play(context_, 0, CA_PROP_EVENT_ID, "bell", CA_PROP_EVENT_DESCRIPTION,
                                           "shot", CA_PROP_CANBERRA_CACHE_CONTROL, "permanent", nullptr);
        if (played == CA_SUCCESS) return;
        // No sound device or server: not worth asking again on every shot.
        if (played == CA_ERROR_NODRIVER || played == CA_ERROR_NOTAVAILABLE || played == CA_ERROR_DISCONNECTED) {
            ca_context_destroy(context_);
            context_ = nullptr;
        }
    }
    QApplication::beep();
}

}  // namespace panyon::qt
