/*
 * Maps each kind of leftover to the symbol drawn beside its section in the uninstaller, one case
 * per kind. A value that none of the cases names falls back to the folder symbol.
 */
#include "uninstallerview/UninstallerSymbols.h"

namespace plenwick {

Symbol remnantKindSymbol(Remnant::Kind kind) {
    switch (kind) {
    case Remnant::Kind::data: return Symbol::folder;
    case Remnant::Kind::settings: return Symbol::sliderHorizontal;
    case Remnant::Kind::cache: return Symbol::internalDrive;
    case Remnant::Kind::flatpakData: return Symbol::shippingBox;
    case Remnant::Kind::dotEntry: return Symbol::eyeSlash;
    case Remnant::Kind::desktopEntry: return Symbol::menubarRectangle;
    case Remnant::Kind::icon: return Symbol::photo;
    case Remnant::Kind::startsOnItsOwn: return Symbol::power;
    case Remnant::Kind::state: return Symbol::docText;
    case Remnant::Kind::program: return Symbol::terminalFill;
    }
    // Reached only by a value outside the listed kinds, for example an integer cast to the enum,
    // so the plain folder stands in.
    return Symbol::folder;
}

} // namespace plenwick
