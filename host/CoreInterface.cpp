/*
 * Installs itself as the global core interface, and uninstalls only while still the installed one.
 */
#include "host/CoreInterface.h"

namespace kvhost {

CoreInterface::CoreInterface() { SetCOREInterface(this); }

CoreInterface::~CoreInterface() {
    if (GetCOREInterface() == this) SetCOREInterface(nullptr);
}

}  // namespace kvhost
