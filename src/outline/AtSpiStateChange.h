#pragma once
// Tells assistive technologies on Linux that a state of an element changed, as the
// AT-SPI bridge of Qt 6.4 does for a few states only (checked, enabled, focused):
// a StateChanged signal of the element's object on the accessibility bus. Nothing
// is sent while no assistive technology made the bridge connect.

#include <QString>

class QAccessibleInterface;

namespace plenwick {

// `state`: the AT-SPI name of the state ("expanded", "collapsed"); `on`: whether
// the element has it now. Whether it was sent.
bool sendAtSpiStateChange(QAccessibleInterface* element, const QString& state, bool on);

} // namespace plenwick
