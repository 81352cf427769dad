/*
 * Provides the one shared host record, built on first use.
 */
#include "engine/core/input/QVHostLink.h"

namespace Quorvane {

QVHostLink& HostLink() {
    static QVHostLink link;
    return link;
}

} // namespace Quorvane
